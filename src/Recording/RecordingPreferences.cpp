/*
 * Reads and writes the recording preferences through the shared PreferenceStore, one key each.
 */
#include "Recording/RecordingPreferences.h"

#include "Foundation/PreferenceStore.h"

#include <QVariant>

namespace vintrel {

namespace {

const QString kRecordSystemAudio = QStringLiteral("recordSystemAudio");
const QString kRecordClickHighlight = QStringLiteral("recordClickHighlight");
const QString kHideDesktopIcons = QStringLiteral("hideDesktopIcons");

// Only a Boolean counts (a number 0 or 1 too); anything else reads as the default.
bool readFlag(const QString &key, bool fallback)
{
    const QVariant value = PreferenceStore::shared().object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    // A stored 1 or 0 reads as true or false. A 0.5 or a 2 reads as the fallback, and so does a
    // string.
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double number = value.toDouble();
        return number == 0 || number == 1 ? number == 1 : fallback;
    }
    default:
        return fallback;
    }
}

} // namespace

bool recordingPreferences::recordSystemAudio()
{
    return PreferenceStore::shared().boolValue(kRecordSystemAudio);
}

void recordingPreferences::setRecordSystemAudio(bool value)
{
    PreferenceStore::shared().setBool(kRecordSystemAudio, value);
}

bool recordingPreferences::recordClickHighlight()
{
    // The fallback is true, so the ring shows until a false is stored.
    return readFlag(kRecordClickHighlight, true);
}

void recordingPreferences::setRecordClickHighlight(bool value)
{
    // Stored as a Boolean, which readFlag reads back exactly.
    PreferenceStore::shared().setBool(kRecordClickHighlight, value);
}

bool recordingPreferences::hideDesktopIcons()
{
    return PreferenceStore::shared().boolValue(kHideDesktopIcons);
}

} // namespace vintrel
