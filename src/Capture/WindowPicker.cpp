/*
 * Starts a window pick through the shared controller, passing the completion on unchanged.
 */
#include "Capture/WindowPicker.h"

namespace vintrel::WindowPicker {

void present(const CaptureSettings &settings, WindowPickerController::Completion completion)
{
    WindowPickerController::shared().begin(settings, std::move(completion));
}

} // namespace vintrel::WindowPicker
