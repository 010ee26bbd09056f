/*
 * Forwards a display pick to the shared DisplayPickerController.
 */
#include "Capture/DisplayPicker.h"

namespace vintrel::DisplayPicker {

void present(const CaptureSettings &settings, DisplayPickerController::Completion completion)
{
    DisplayPickerController::shared().present(settings, std::move(completion));
}

} // namespace vintrel::DisplayPicker
