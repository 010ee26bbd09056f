#include "Capture/PickerCapture.h"

#include "Capture/CaptureService.h"

namespace vintrel::picker {

// The service reads the same three preferences itself for now; the settings pass straight
// through once it takes them as a value.
Result<std::vector<DisplaySnapshot>, CaptureError> freezeScreens(const CaptureSettings &)
{
    return CaptureService::snapshotAll(false);
}

Result<ShareableContent, CaptureError> shareableContent(const CaptureSettings &)
{
    return CaptureService::shareable();
}

Result<Image, CaptureError> captureWindow(uint32_t id, const Rect &cocoaFrame,
                                          const CaptureSettings &)
{
    return CaptureService::captureWindow(id, cocoaFrame);
}

} // namespace vintrel::picker
