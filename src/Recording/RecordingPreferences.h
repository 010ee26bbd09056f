#pragma once

namespace vintrel {

// The preferences that recording reads, over PreferenceStore::shared(), with the same rules as
// the capture preferences: read afresh at each call, never failing, a value of the wrong type
// reading as the default. Safe from any thread.
namespace recordingPreferences {

// "recordSystemAudio": false when missing.
bool recordSystemAudio();
void setRecordSystemAudio(bool value);
// "recordClickHighlight": true unless a Boolean (or the number 0 or 1) is stored.
bool recordClickHighlight();
void setRecordClickHighlight(bool value);
// "hideDesktopIcons": false when missing. Recordings leave the desktop out with it, where
// a compositor makes that possible.
bool hideDesktopIcons();

} // namespace recordingPreferences

} // namespace vintrel
