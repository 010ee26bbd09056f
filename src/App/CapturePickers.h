#pragma once

#include "Capture/CaptureScreen.h"
#include "Capture/CaptureSettings.h"
#include "Capture/PickOutcome.h"
#include "Capture/RegionPickMode.h"
#include "Foundation/Image.h"
#include "Markup/LastRegion.h"

#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

// The pickers that the capture commands open: the user chooses an area, a window or a
// display. Behind an interface so that tests can answer picks without panels; the default
// opens the real pickers. Each completion runs exactly once, later, on the GUI thread: with
// nothing for a cancelled pick, with pickerBusy or pickReplaced for a request turned down for
// another. GUI thread only.
class CapturePickers {
public:
    using ImageCompletion = std::function<void(PickOutcome<Image>)>;
    using WindowCompletion = std::function<void(PickOutcome<Image>)>;
    using DisplayCompletion = std::function<void(PickOutcome<CaptureScreen>)>;

    virtual ~CapturePickers() = default;

    // The region overlay in `mode`; the image inside the confirmed selection.
    virtual void pickRegion(RegionPickMode mode, const CaptureSettings &settings,
                            ImageCompletion completion);
    // The window under the pointer, captured afresh.
    virtual void pickWindow(const CaptureSettings &settings, WindowCompletion completion);
    // Which display to capture; answers at once with a single display.
    virtual void pickDisplay(const CaptureSettings &settings, DisplayCompletion completion);
    // The area of the last region pick that produced an image, in any mode; set before that
    // pick's completion runs.
    virtual std::optional<LastRegion> lastRegion() const;

    static CapturePickers &shared();
    // Null restores the real pickers.
    static void setSharedForTesting(std::shared_ptr<CapturePickers> pickers);
};

} // namespace vintrel
