/*
 * Forwards each pick request to the matching real picker's present call, and lastRegion to the
 * overlay controller's shared instance. The process-wide instance lives in a lazily built slot
 * that tests can replace. Every virtual here is a single forwarding call; a test subclass
 * overrides them to answer picks without opening panels.
 */
#include "App/CapturePickers.h"

#include "Capture/DisplayPicker.h"
#include "Capture/OverlayController.h"
#include "Capture/RegionPicker.h"
#include "Capture/WindowPicker.h"
#include "Foundation/SharedInstance.h"

namespace vintrel {

namespace {

SharedInstance<CapturePickers> &capturePickersSlot()
{
    // A function-local static, so the slot is built on first use; its factory makes the default
    // pickers that shared() hands out.
    static SharedInstance<CapturePickers> slot([] { return std::make_shared<CapturePickers>(); });
    return slot;
}

} // namespace

void CapturePickers::pickRegion(RegionPickMode mode, const CaptureSettings &settings,
                                ImageCompletion completion)
{
    // The completion is moved into the picker, which decides when it runs; nothing here calls it.
    RegionPicker::present(mode, settings, std::move(completion));
}

void CapturePickers::pickWindow(const CaptureSettings &settings, WindowCompletion completion)
{
    WindowPicker::present(settings, std::move(completion));
}

void CapturePickers::pickDisplay(const CaptureSettings &settings, DisplayCompletion completion)
{
    DisplayPicker::present(settings, std::move(completion));
}

std::optional<LastRegion> CapturePickers::lastRegion() const
{
    // Not stored here: the overlay controller's shared instance keeps the last region for every
    // mode.
    return OverlayController::shared().lastRegion();
}

CapturePickers &CapturePickers::shared()
{
    return capturePickersSlot().get();
}

void CapturePickers::setSharedForTesting(std::shared_ptr<CapturePickers> pickers)
{
    // A null pointer passes straight through; the slot's factory then supplies the default pickers
    // again.
    capturePickersSlot().replace(std::move(pickers));
}

} // namespace vintrel
