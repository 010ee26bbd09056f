/*
 * Reads and writes the history's two preferences through the shared preference store. It falls
 * back to on and to 30 days when the stored value is missing or of another type.
 */
#include "App/HistoryPreferences.h"

#include "Foundation/PreferenceStore.h"

#include <QVariant>

#include <cmath>

namespace vintrel {

namespace {

const QString kEnabledKey = QStringLiteral("historyEnabled");
const QString kRetentionKey = QStringLiteral("historyRetentionDays");

} // namespace

bool HistoryPreferences::historyEnabled()
{
    const QVariant value = PreferenceStore::shared().object(kEnabledKey);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double: {
        // A stored 0 or 1 is how a Boolean looks after a round trip through other tools.
        const double number = value.toDouble();
        // Only exactly 0 or 1 decides the answer; a stored 2 or 0.5 reads as on.
        return number == 0 || number == 1 ? number == 1 : true;
    }
    default:
        return true;
    }
}

void HistoryPreferences::setHistoryEnabled(bool value)
{
    PreferenceStore::shared().setBool(kEnabledKey, value);
}

std::int64_t HistoryPreferences::historyRetentionDays()
{
    const QVariant value = PreferenceStore::shared().object(kRetentionKey);
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    if (value.typeId() == QMetaType::Double) {
        const double days = value.toDouble();
        // Accepts whole numbers within the 64-bit range, so the cast cannot overflow: 14.0 gives
        // 14, while 2.5, infinity and NaN fall through to 30.
        if (std::trunc(days) == days && days >= -9.2e18 && days <= 9.2e18)
            return std::int64_t(days);
    }
    return 30;
}

void HistoryPreferences::setHistoryRetentionDays(std::int64_t value)
{
    PreferenceStore::shared().setInteger(kRetentionKey, value);
}

} // namespace vintrel
