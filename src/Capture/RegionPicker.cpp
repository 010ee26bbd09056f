/*
 * Hands each pick straight to the shared OverlayController, moving the completion in.
 */
#include "Capture/RegionPicker.h"

namespace vintrel::RegionPicker {

void present(RegionPickMode mode, const CaptureSettings &settings,
             OverlayController::Completion completion)
{
    OverlayController::shared().begin(mode, settings, std::move(completion));
}

} // namespace vintrel::RegionPicker
