#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vintrel {

// One case of an enumeration that is stored by its raw text: the raw value is what files and
// preferences hold, the label and symbol are what the interface shows.
template <typename E> struct EnumCase {
    E value;
    std::string_view raw;
    std::string_view label = {};
    std::string_view symbol = {};
};

// Specialise with `static constexpr std::array<EnumCase<E>, N> cases` listing every case in
// declaration order. The free functions below then give the raw-value conversions.
template <typename E> struct EnumTable;

template <typename E> constexpr const EnumCase<E> &entryOf(E value)
{
    for (const auto &entry : EnumTable<E>::cases) {
        if (entry.value == value)
            return entry;
    }
    return EnumTable<E>::cases.front();
}

// Every case in declaration order.
template <typename E> constexpr auto allCases()
{
    std::array<E, EnumTable<E>::cases.size()> values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = EnumTable<E>::cases[i].value;
    return values;
}

// The position of a case in declaration order.
template <typename E> constexpr std::size_t caseIndex(E value)
{
    for (std::size_t i = 0; i < EnumTable<E>::cases.size(); ++i) {
        if (EnumTable<E>::cases[i].value == value)
            return i;
    }
    return 0;
}

template <typename E> constexpr std::string_view rawValue(E value)
{
    return entryOf(value).raw;
}

template <typename E> QString rawText(E value)
{
    const std::string_view raw = rawValue(value);
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
}

// Exact, case-sensitive match of one of the raw values; nothing for any other text.
template <typename E> constexpr std::optional<E> enumFromRaw(std::string_view raw)
{
    for (const auto &entry : EnumTable<E>::cases) {
        if (entry.raw == raw)
            return entry.value;
    }
    return std::nullopt;
}

template <typename E> constexpr std::optional<E> enumFromRaw(const char *raw)
{
    return enumFromRaw<E>(std::string_view(raw));
}

template <typename E> std::optional<E> enumFromRaw(const QString &raw)
{
    const QByteArray utf8 = raw.toUtf8();
    return enumFromRaw<E>(std::string_view(utf8.constData(), size_t(utf8.size())));
}

// Labels and symbols are UTF-8 literals.
template <typename E> QString enumLabel(E value)
{
    const std::string_view text = entryOf(value).label;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

template <typename E> QString enumSymbol(E value)
{
    const std::string_view text = entryOf(value).symbol;
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace vintrel
