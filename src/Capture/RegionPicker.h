#pragma once

#include "Capture/CaptureSettings.h"
#include "Capture/OverlayController.h"
#include "Capture/RegionPickMode.h"

namespace vintrel {

// The entry point of region picks: the user drags a rectangle over frozen pictures of every
// screen and gets the pixels inside it. Returns at once; the completion runs later on the GUI
// thread, exactly once (see OverlayController for every way a pick ends). The screens are
// frozen with `settings` (the pointer never shows).
namespace RegionPicker {
void present(RegionPickMode mode, const CaptureSettings &settings,
             OverlayController::Completion completion);
}

} // namespace vintrel
