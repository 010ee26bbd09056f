/*
 * Runs region picks over frozen screens. begin freezes every screen on a worker thread, prepared
 * shows one OverlayWindow per snapshot, and a selection, cancel or lost panel ends the pick.
 * m_pick drops freezes that belong to aborted picks. A newer begin replaces the pick on screen
 * with pickReplaced but keeps the first pick's remembered focus. finish cuts the region from the
 * snapshots and records it as m_lastRegion. deliver holds the outcome until PanelSettle reports
 * the panels gone; quitting answers at once.
 */
#include "Capture/OverlayController.h"

#include "Capture/PanelSettle.h"
#include "Capture/PickerCapture.h"
#include "Capture/RegionCut.h"
#include "Foundation/Background.h"
#include "Foundation/SharedInstance.h"

namespace vintrel {

namespace {
SharedInstance<OverlayController> &overlayControllerSlot()
{
    static SharedInstance<OverlayController> instance(
        [] { return std::make_shared<OverlayController>(); });
    return instance;
}
} // namespace

OverlayController &OverlayController::shared()
{
    return overlayControllerSlot().get();
}

void OverlayController::setSharedForTesting(std::shared_ptr<OverlayController> controller)
{
    overlayControllerSlot().replace(std::move(controller));
}

OverlayController::OverlayController() = default;

OverlayController::~OverlayController()
{
    m_interruptions.disarm();
    m_keyboard.release();
}

void OverlayController::begin(RegionPickMode mode, const CaptureSettings &settings,
                              Completion completion)
{
    if (!completion)
        completion = [](PickOutcome<Image>) {};
    // A request that arrives while the screens are being frozen fails at once and leaves that pick
    // alone.
    if (m_preparing) {
        completion(CaptureError::pickerBusy());
        return;
    }
    if (isSelecting()) {
        // The newer request replaces the pick on screen. Its panels go, but the focus stays
        // with us: it goes back once, to the window the first pick found, when this one ends.
        Completion replaced = std::exchange(m_completion, nullptr);
        closePanels();
        if (replaced)
            replaced(CaptureError::pickReplaced());
    }
    m_completion = std::move(completion);
    m_mode = mode;
    m_settings = settings;
    m_settings.includeCursor = false; // frozen pictures never show the pointer
    m_preparing = true;
    m_focus.remember();
    // prepared compares this number with m_pick, so a freeze that abort dropped is ignored.
    const std::uint64_t pick = ++m_pick;
    const CaptureSettings frozenWith = m_settings;
    background::run(
        this, [frozenWith] { return picker::freezeScreens(frozenWith); },
        [this, pick](Result<std::vector<DisplaySnapshot>, CaptureError> snapshots) {
            prepared(pick, std::move(snapshots));
        });
}

void OverlayController::prepared(std::uint64_t pick,
                                 Result<std::vector<DisplaySnapshot>, CaptureError> snapshots)
{
    if (pick != m_pick)
        return;
    m_preparing = false;
    if (!m_completion)
        return; // aborted while the screens were being frozen
    // An empty list is reported as noDisplay, a failed freeze as its own error; cancel gives back
    // or drops the focus first.
    if (!snapshots || snapshots->empty()) {
        Completion completion = std::exchange(m_completion, nullptr);
        cancel();
        completion(snapshots ? PickOutcome<Image>(CaptureError::noDisplay())
                             : PickOutcome<Image>(snapshots.error()));
        return;
    }
    m_snapshots = std::move(snapshots).value();
    showOverlays();
}

void OverlayController::showOverlays()
{
    m_painted = 0;
    for (const DisplaySnapshot &snapshot : m_snapshots) {
        // Never translucent: an overlay always draws its frozen picture.
        OverlayWindow *panel = m_overlays.reuse(snapshot.screen().info, false);
        if (panel)
            panel->setContent(snapshot, m_mode);
        else
            panel = new OverlayWindow(snapshot, m_mode);
        const QPointer<OverlayController> self(this);
        // The copy tells finish which screen's snapshot the selection was made on.
        const DisplaySnapshot confirming = snapshot;
        panel->onSelect = [self, confirming](const Rect &cocoa) {
            if (self)
                self->finish(cocoa, confirming);
        };
        panel->onCancel = [self] {
            if (self)
                self->abort();
        };
        panel->onLost = [self] {
            if (self)
                self->abort();
        };
        // Hovering a panel clears the other panels' selections and moves the keyboard grab to it.
        panel->onHoverBegan = [self, panel] {
            if (self)
                self->hoverBegan(panel);
        };
        panel->onFirstPaint = [self] {
            if (self && ++self->m_painted == self->m_overlays.size())
                emit self->overlaysShown();
        };
        m_overlays.add(panel);
    }
    m_overlays.showAll();
    // The keys start on the primary screen's panel.
    m_keyboard.moveTo(m_overlays.front()->windowHandle());
    m_interruptions.arm(this, [this] { interrupted(); });
}

void OverlayController::hoverBegan(OverlayWindow *panel)
{
    for (OverlayWindow *other : m_overlays.live()) {
        if (other != panel)
            other->overlayView()->clearSelection();
    }
    m_keyboard.moveTo(panel->windowHandle());
}

void OverlayController::finish(const Rect &cocoaRect, const DisplaySnapshot &snapshot)
{
    Completion completion = std::exchange(m_completion, nullptr);
    if (!completion)
        return;
    std::optional<Image> image;
    // A selection under one point in width or height is delivered as nothing, and m_lastRegion
    // stays as it was.
    if (cocoaRect.width() >= 1 && cocoaRect.height() >= 1) {
        image = regionCut::cut(cocoaRect, m_snapshots, snapshot);
        if (image)
            m_lastRegion = LastRegion{cocoaRect, snapshot.screen().frame};
    }
    // cancel closes the panels and returns their ids for the settle wait.
    deliver(std::move(completion), PickOutcome<Image>(std::move(image)), cancel());
}

void OverlayController::abort()
{
    Completion completion = std::exchange(m_completion, nullptr);
    const bool wasPreparing = m_preparing;
    if (wasPreparing) {
        m_preparing = false;
        ++m_pick; // the freeze still running is dropped when it ends
    }
    const std::vector<uint32_t> panels = cancel();
    // With the completion already taken, for example by finish, nothing more is reported.
    if (completion)
        deliver(std::move(completion), pickedNothing<Image>(), panels);
}

void OverlayController::interrupted()
{
    // Quitting leaves no event loop to wait in, so the completion runs at once.
    Completion completion = std::exchange(m_completion, nullptr);
    cancel();
    m_overlays.releaseSpares(); // they may no longer match the screens
    if (completion)
        completion(pickedNothing<Image>());
}

std::vector<uint32_t> OverlayController::closePanels()
{
    m_interruptions.disarm();
    m_keyboard.release();
    m_snapshots.clear();
    m_painted = 0;
    return m_overlays.closeAll();
}

std::vector<uint32_t> OverlayController::cancel()
{
    std::vector<uint32_t> ids = closePanels();
    // The translate panel opens next, so the focus stays with this program.
    if (m_mode == RegionPickMode::translate)
        m_focus.forget();
    else
        m_focus.restore();
    return ids;
}

void OverlayController::deliver(Completion completion, PickOutcome<Image> outcome,
                                std::vector<uint32_t> panels)
{
    auto pending = std::make_shared<PickOutcome<Image>>(std::move(outcome));
    // The outcome is moved into the completion when PanelSettle runs it.
    PanelSettle::afterPanelsGone(
        this, std::move(panels),
        [completion = std::move(completion), pending] { completion(std::move(*pending)); });
}

} // namespace vintrel
