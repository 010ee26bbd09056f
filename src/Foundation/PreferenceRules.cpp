/*
 * Implements each preference rule's read and write over PreferenceStore. Reads look at the stored
 * value's type and fall back to the rule's default when it does not fit. Number's read shares
 * storedNumber, and writes go to the store's typed setters.
 */
#include "Foundation/PreferenceRules.h"

#include <algorithm>
#include <cmath>

namespace vintrel::preference {

namespace {

// A stored number that is exactly a double; Booleans and texts are not numbers.
std::optional<double> storedNumber(const PreferenceStore &store, const QString &key)
{
    const QVariant value = store.object(key);
    if (value.typeId() == QMetaType::Double)
        return value.toDouble();
    // An integer counts only if it survives the trip to double and back: 2^53+1 rounds to 2^53 as
    // a double, the round trip gives a different integer, and the read falls back.
    if (value.typeId() == QMetaType::LongLong) {
        const qint64 whole = value.toLongLong();
        const double number = double(whole);
        // 2^63 itself is out of range for the integer, so test the bound before converting.
        if (number < 9223372036854775808.0 && qint64(number) == whole)
            return number;
    }
    return std::nullopt;
}

} // namespace

bool Flag::read(const PreferenceStore &store, const QString &key) const
{
    const QVariant value = store.object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double number = value.toDouble();
        // The integer 1 and the double 1.0 read true, and 0 reads false; 0.5 or 2 read as
        // fallback.
        return number == 0 || number == 1 ? number == 1 : fallback;
    }
    default:
        return fallback;
    }
}

bool Flag::write(PreferenceStore &store, const QString &key, bool value) const
{
    return store.setBool(key, value);
}

bool LenientFlag::read(const PreferenceStore &store, const QString &key) const
{
    return store.contains(key) ? store.boolValue(key) : fallback;
}

bool LenientFlag::write(PreferenceStore &store, const QString &key, bool value) const
{
    return store.setBool(key, value);
}

double Number::read(const PreferenceStore &store, const QString &key) const
{
    // The value is raised to low first, then capped at high. A stored NaN comes out of std::max as
    // low, so it reads as low rather than as fallback.
    return std::min(high, std::max(low, storedNumber(store, key).value_or(fallback)));
}

bool Number::write(PreferenceStore &store, const QString &key, double value) const
{
    return store.setDouble(key, value);
}

std::int64_t WholeNumber::read(const PreferenceStore &store, const QString &key) const
{
    const QVariant value = store.object(key);
    std::int64_t number = fallback;
    if (value.typeId() == QMetaType::LongLong) {
        number = value.toLongLong();
    } else if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // Only whole doubles within ±9.2e18 convert, so the cast stays inside int64. A double of
        // 1e19 or 2.5 reads as fallback and is not clamped.
        if (std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18)
            number = std::int64_t(d);
    }
    // The fallback is clamped as well, so a fallback outside [low, high] never comes back
    // unchanged.
    return std::clamp(number, low, high);
}

bool WholeNumber::write(PreferenceStore &store, const QString &key, std::int64_t value) const
{
    return store.setInteger(key, clampOnWrite ? std::clamp(value, low, high) : value);
}

std::int64_t PositiveInteger::read(const PreferenceStore &store, const QString &key) const
{
    const qint64 value = store.integerValue(key);
    return value > 0 ? value : fallback;
}

bool PositiveInteger::write(PreferenceStore &store, const QString &key, std::int64_t value) const
{
    return store.setInteger(key, value);
}

QString Text::read(const PreferenceStore &store, const QString &key) const
{
    std::optional<QString> stored = store.string(key);
    // An empty stored text is returned as it stands; Folder instead treats an empty text as unset.
    if (stored)
        return std::move(*stored);
    return QString::fromUtf8(fallback.data(), qsizetype(fallback.size()));
}

bool Text::write(PreferenceStore &store, const QString &key, const QString &value) const
{
    return store.setString(key, value);
}

QString Folder::read(const PreferenceStore &store, const QString &key) const
{
    QString stored = store.string(key).value_or(QString());
    if (!stored.isEmpty())
        return stored;
    // With no fallback function, an unset folder reads as an empty text.
    return fallback ? fallback() : QString();
}

bool Folder::write(PreferenceStore &store, const QString &key, const QString &value) const
{
    return store.setString(key, value);
}

std::optional<QByteArray> Bytes::read(const PreferenceStore &store, const QString &key) const
{
    return store.data(key);
}

bool Bytes::write(PreferenceStore &store, const QString &key,
                  const std::optional<QByteArray> &value) const
{
    if (value)
        return store.setData(key, *value);
    // Removing the key always reports success.
    store.remove(key);
    return true;
}

} // namespace vintrel::preference
