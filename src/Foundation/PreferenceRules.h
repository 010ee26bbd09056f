#pragma once

#include "Foundation/EnumTable.h"
#include "Foundation/PreferenceStore.h"

#include <QByteArray>
#include <QString>

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

// How one preference key is read and written: its type, default and limits. A rule is a small
// literal value, so a table of keys can be declared `constexpr` (see Preference.h). Reading
// never fails: a missing value, a value of the wrong type or one out of range reads as the
// default or is clamped, and the stored value stays as it is until the next write. A write
// returns whether the store kept the value.
namespace vintrel::preference {

// What Preference<Rule> needs of a rule. Write a new rule when a key reads by a rule of its
// own; keep it a literal aggregate so tables stay constant.
template <typename R>
concept Rule = std::is_trivially_copyable_v<R> &&
    requires(const R rule, PreferenceStore &store, const QString &key,
             const typename R::Value &value)
{
    {
        rule.read(std::as_const(store), key)
        } -> std::same_as<typename R::Value>;
    {
        rule.write(store, key, value)
        } -> std::same_as<bool>;
};

// A Boolean, or a number that is exactly 0 or 1; anything else (a text, another number,
// nothing) reads as `fallback`.
struct Flag {
    using Value = bool;
    bool fallback = false;

    bool read(const PreferenceStore &store, const QString &key) const;
    bool write(PreferenceStore &store, const QString &key, bool value) const;
};

// Nothing stored reads as `fallback`; any stored value reads as PreferenceStore::boolValue
// makes of it (so the text "yes" is true and other texts false).
struct LenientFlag {
    using Value = bool;
    bool fallback = false;

    bool read(const PreferenceStore &store, const QString &key) const;
    bool write(PreferenceStore &store, const QString &key, bool value) const;
};

// A stored number that converts exactly to a double, else `fallback`; then clamped to
// [low, high] (raised to `low` first). Written unclamped; a number that is not finite is not
// stored.
struct Number {
    using Value = double;
    double fallback = 0;
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();

    double read(const PreferenceStore &store, const QString &key) const;
    bool write(PreferenceStore &store, const QString &key, double value) const;
};

// As Number, but the stored number must be whole (a fraction reads as `fallback`). Clamped on
// read, and on write too when `clampOnWrite`.
struct WholeNumber {
    using Value = std::int64_t;
    std::int64_t fallback = 0;
    std::int64_t low = std::numeric_limits<std::int64_t>::min();
    std::int64_t high = std::numeric_limits<std::int64_t>::max();
    bool clampOnWrite = false;

    std::int64_t read(const PreferenceStore &store, const QString &key) const;
    bool write(PreferenceStore &store, const QString &key, std::int64_t value) const;
};

// PreferenceStore::integerValue (0 when missing); a result of 0 or less reads as `fallback`.
// Written as given.
struct PositiveInteger {
    using Value = std::int64_t;
    std::int64_t fallback = 0;

    std::int64_t read(const PreferenceStore &store, const QString &key) const;
    bool write(PreferenceStore &store, const QString &key, std::int64_t value) const;
};

// A stored text as it stands, the empty one included; anything else reads as `fallback`
// (UTF-8).
struct Text {
    using Value = QString;
    std::string_view fallback = {};

    QString read(const PreferenceStore &store, const QString &key) const;
    bool write(PreferenceStore &store, const QString &key, const QString &value) const;
};

// A folder path: a stored non-empty text as it stands (no tilde expansion), else what
// `fallback` gives at the time of reading. Nothing is created.
struct Folder {
    using Value = QString;
    QString (*fallback)() = nullptr;

    QString read(const PreferenceStore &store, const QString &key) const;
    bool write(PreferenceStore &store, const QString &key, const QString &value) const;
};

// Stored bytes, or nothing for a missing value or another type. Writing nothing removes the
// key.
struct Bytes {
    using Value = std::optional<QByteArray>;

    std::optional<QByteArray> read(const PreferenceStore &store, const QString &key) const;
    bool write(PreferenceStore &store, const QString &key,
               const std::optional<QByteArray> &value) const;
};

// A text that earlier releases stored for a case that now has another raw value.
template <typename E> struct OlderText {
    std::string_view text;
    E value;
};

// An enumeration stored as its raw text (EnumTable). Only an exact raw value, or one of
// `olderTexts`, reads as a case; any other text or type reads as `fallback`.
template <typename E> struct Choice {
    using Value = E;
    E fallback{};
    std::span<const OlderText<E>> olderTexts = {};

    E read(const PreferenceStore &store, const QString &key) const
    {
        const QByteArray text = store.string(key).value_or(QString()).toUtf8();
        const std::string_view raw(text.constData(), std::size_t(text.size()));
        for (const OlderText<E> &older : olderTexts) {
            if (older.text == raw)
                return older.value;
        }
        return enumFromRaw<E>(raw).value_or(fallback);
    }
    bool write(PreferenceStore &store, const QString &key, E value) const
    {
        return store.setString(key, rawText(value));
    }
};

// A value kept as bytes that `decode` and `encode` translate. Bytes that do not decode (or a
// value of another type) read as T(); a value that does not encode stores nothing.
template <typename T> struct Encoded {
    using Value = T;
    std::optional<T> (*decode)(const QByteArray &) = nullptr;
    std::optional<QByteArray> (*encode)(const T &) = nullptr;

    T read(const PreferenceStore &store, const QString &key) const
    {
        const std::optional<QByteArray> bytes = store.data(key);
        std::optional<T> value = bytes ? decode(*bytes) : std::nullopt;
        return value ? std::move(*value) : T();
    }
    bool write(PreferenceStore &store, const QString &key, const T &value) const
    {
        const std::optional<QByteArray> bytes = encode(value);
        return bytes && store.setData(key, *bytes);
    }
};

} // namespace vintrel::preference
