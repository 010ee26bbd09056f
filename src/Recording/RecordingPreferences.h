#pragma once

namespace vintrel {

// The preferences that recording reads, over PreferenceStore::shared(), with the same rules as
// the capture preferences: read afresh at each call, never failing, a value of the wrong type
// reading as the default. Safe from any thread.
class RecordingPreferences {
public:
    RecordingPreferences() = delete;

    // "recordSystemAudio": false when missing.
    static bool recordSystemAudio();
    static void setRecordSystemAudio(bool value);
    // "recordClickHighlight": true unless a Boolean (or the number 0 or 1) is stored.
    static bool recordClickHighlight();
    static void setRecordClickHighlight(bool value);
    // "hideDesktopIcons": false when missing. Recordings leave the desktop out with it, where
    // a compositor makes that possible.
    static bool hideDesktopIcons();
};

} // namespace vintrel
