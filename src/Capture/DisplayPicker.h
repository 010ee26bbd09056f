#pragma once

#include "Capture/DisplayPickerController.h"

namespace vintrel {

// The entry point of display picks: which display a whole-display capture should take.
// Returns at once; the completion runs later on the GUI thread, exactly once (see
// DisplayPickerController for every way a pick ends).
namespace DisplayPicker {
void present(const CaptureSettings &settings, DisplayPickerController::Completion completion);
}

} // namespace vintrel
