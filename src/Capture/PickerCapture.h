#pragma once

#include "Capture/CaptureError.h"
#include "Capture/CaptureSettings.h"
#include "Capture/DisplaySnapshot.h"
#include "Capture/ShareableContent.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"

#include <vector>

namespace vintrel::picker {

// The capture service's work as the pickers ask for it, with the settings their caller read
// once for the pick. These block on the X server: call them off the GUI thread.

// Every display frozen, primary first, never with the pointer.
Result<std::vector<DisplaySnapshot>, CaptureError> freezeScreens(const CaptureSettings &settings);
Result<ShareableContent, CaptureError> shareableContent(const CaptureSettings &settings);
Result<Image, CaptureError> captureWindow(uint32_t id, const Rect &cocoaFrame,
                                          const CaptureSettings &settings);

} // namespace vintrel::picker
