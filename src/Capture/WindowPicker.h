#pragma once

#include "Capture/WindowPickerController.h"

namespace vintrel {

// The entry point of window picks: the user points at a window and gets its image, captured
// afresh with `settings`. Returns at once; the completion runs later on the GUI thread, exactly
// once (see WindowPickerController for every way a pick ends).
namespace WindowPicker {
void present(const CaptureSettings &settings, WindowPickerController::Completion completion);
}

} // namespace vintrel
