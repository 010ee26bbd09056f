/*
 * Forwards the pickers' requests to CaptureService, passing the caller's settings through
 * unchanged, except that frozen screens drop the pointer.
 */
#include "Capture/PickerCapture.h"

#include "Capture/CaptureService.h"

namespace vintrel::picker {

Result<std::vector<DisplaySnapshot>, CaptureError> freezeScreens(const CaptureSettings &settings)
{
    CaptureSettings withoutPointer = settings;
    // Only the copy changes, so the caller's settings keep their cursor choice for later captures.
    withoutPointer.includeCursor = false;
    return CaptureService::snapshotAll(withoutPointer);
}

Result<ShareableContent, CaptureError> shareableContent(const CaptureSettings &settings)
{
    return CaptureService::shareable(settings);
}

Result<Image, CaptureError> captureWindow(uint32_t id, const Rect &cocoaFrame,
                                          const CaptureSettings &settings)
{
    return CaptureService::captureWindow(id, cocoaFrame, settings);
}

} // namespace vintrel::picker
