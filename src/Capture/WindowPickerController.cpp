/*
 * Drives a window pick from start to finish. Freezing and listing run on a worker thread, the
 * result comes back to prepared(), and showOverlays() opens one panel per screen. A click goes to
 * picked(), which waits for the panels to leave the screen before capturing on a worker thread and
 * calling captured(). The counter m_pick numbers each stage, so a worker result that arrives after
 * a newer stage is dropped. The pending completion moves from m_completion to m_capturing at the
 * click, which is how abort() tells preparing apart from capturing.
 */
#include "Capture/WindowPickerController.h"

#include "Capture/PanelSettle.h"
#include "Capture/PickerCapture.h"
#include "Foundation/Background.h"
#include "Foundation/SharedInstance.h"

namespace vintrel {

namespace {
SharedInstance<WindowPickerController> &windowPickerControllerSlot()
{
    // The instance is created on first use and can be swapped for tests.
    static SharedInstance<WindowPickerController> instance(
        [] { return std::make_shared<WindowPickerController>(); });
    return instance;
}
} // namespace

struct WindowPickerController::Prepared {
    // The default is an error, so a Prepared whose freeze never filled it in reads as a failure.
    Result<std::vector<DisplaySnapshot>, CaptureError> snapshots{CaptureError::noDisplay()};
    std::vector<WindowCandidate> candidates;
};

WindowPickerController &WindowPickerController::shared()
{
    return windowPickerControllerSlot().get();
}

void WindowPickerController::setSharedForTesting(std::shared_ptr<WindowPickerController> controller)
{
    windowPickerControllerSlot().replace(std::move(controller));
}

WindowPickerController::WindowPickerController() = default;

WindowPickerController::~WindowPickerController()
{
    m_interruptions.disarm();
    m_keyboard.release();
}

void WindowPickerController::report(const QString &text) const
{
    if (m_status)
        m_status(text);
}

void WindowPickerController::begin(const CaptureSettings &settings, Completion completion)
{
    // An empty completion becomes a no-op, so later code can call it without checking.
    if (!completion)
        completion = [](PickOutcome<Image>) {};
    // While preparing or capturing, the new request is refused at once and the running one goes
    // on.
    if (m_busy) {
        completion(CaptureError::pickerBusy());
        return;
    }
    if (isPicking()) {
        // Replaced: its panels go, the focus stays until this newer pick ends.
        Completion replaced = std::exchange(m_completion, nullptr);
        closePanels();
        if (replaced)
            replaced(CaptureError::pickReplaced());
    }
    m_completion = std::move(completion);
    m_settings = settings;
    m_busy = true;
    m_focus.remember();
    // Every new stage gets the next number; the callbacks below compare against it to ignore stale
    // results.
    const std::uint64_t pick = ++m_pick;
    CaptureSettings frozenWith = settings;
    // The frozen screens leave the cursor out, whatever the settings ask.
    frozenWith.includeCursor = false;
    background::run(
        this,
        [frozenWith] {
            // The window list is read right after the freeze, so the two agree.
            auto result = std::make_shared<Prepared>();
            result->snapshots = picker::freezeScreens(frozenWith);
            if (result->snapshots) {
                if (const auto content = picker::shareableContent(frozenWith))
                    result->candidates = windowCandidates::build(content.value());
            }
            return result;
        },
        [this, pick](std::shared_ptr<Prepared> result) { prepared(pick, std::move(result)); });
}

void WindowPickerController::prepared(std::uint64_t pick, std::shared_ptr<Prepared> result)
{
    // A later begin, abort or click has already moved on from this preparation.
    if (pick != m_pick)
        return;
    m_busy = false;
    if (!m_completion)
        return;
    if (!result->snapshots) {
        finishEmpty(result->snapshots.error().message());
        return;
    }
    if (result->candidates.empty() || result->snapshots->empty()) {
        finishEmpty(noWindowsText);
        return;
    }
    showOverlays(result->snapshots.value(), result->candidates);
}

void WindowPickerController::showOverlays(const std::vector<DisplaySnapshot> &snapshots,
                                          const std::vector<WindowCandidate> &candidates)
{
    m_painted = 0;
    // The panel callbacks hold a QPointer, so one that fires after the controller is destroyed
    // does nothing.
    const QPointer<WindowPickerController> self(this);
    for (const DisplaySnapshot &snapshot : snapshots) {
        // A panel kept from an earlier pick for the same screen is refilled rather than created
        // anew.
        WindowHighlightWindow *panel = m_overlays.reuse(snapshot.screen().info, false);
        if (panel)
            panel->setContent(snapshot, candidates);
        else
            panel = new WindowHighlightWindow(snapshot, candidates);
        panel->onPick = [self](const WindowCandidate &candidate) {
            if (self)
                self->picked(candidate);
        };
        panel->onCancel = [self] {
            if (self)
                self->abort();
        };
        panel->onLost = [self] {
            if (self)
                self->abort();
        };
        panel->onBecameActive = [self, panel] {
            if (self)
                self->m_keyboard.moveTo(panel->windowHandle());
        };
        panel->onFirstPaint = [self] {
            // The count reaches the panel count only once per pick, because it is reset whenever
            // panels open or close.
            if (self && ++self->m_painted == self->m_overlays.size())
                emit self->overlaysShown();
        };
        m_overlays.add(panel);
    }
    m_overlays.showAll();
    m_keyboard.moveTo(m_overlays.front()->windowHandle());
    m_interruptions.arm(this, [this] { interrupted(); });
}

void WindowPickerController::picked(const WindowCandidate &candidate)
{
    // Clearing the completion first makes a second click, or a cancel after the click, find
    // nothing to end.
    Completion completion = std::exchange(m_completion, nullptr);
    if (!completion)
        return;
    std::vector<uint32_t> panels = closePanels();
    m_focus.restore();
    // The completion now lives in m_capturing, so begin() answers pickerBusy and abort() no longer
    // treats this as the freeze.
    m_busy = true;
    m_capturing = std::move(completion);
    const std::uint64_t pick = ++m_pick;
    // The settings are copied by value into the callbacks, so a later change to m_settings cannot
    // reach this capture.
    const CaptureSettings settings = m_settings;
    // Captured afresh once the panels are gone and the windows beneath have repainted.
    PanelSettle::afterPanelsGone(this, std::move(panels), [this, pick, candidate, settings] {
        if (pick != m_pick)
            return;
        background::run(
            this,
            [candidate, settings] {
                return picker::captureWindow(candidate.id, candidate.cocoaFrame, settings);
            },
            [this, pick](Result<Image, CaptureError> image) {
                if (pick == m_pick)
                    captured(std::move(image));
            });
    });
}

void WindowPickerController::captured(Result<Image, CaptureError> image)
{
    // Busy is cleared and m_capturing emptied before the completion runs, so the completion can
    // start a new pick without being refused.
    m_busy = false;
    Completion completion = std::exchange(m_capturing, nullptr);
    if (!completion)
        return;
    // A failed capture is reported on the status line; the caller gets an outcome with nothing
    // picked.
    if (!image) {
        report(image.error().message());
        completion(pickedNothing<Image>());
        return;
    }
    completion(PickOutcome<Image>(std::optional<Image>(std::move(image).value())));
}

void WindowPickerController::finishEmpty(const QString &reason)
{
    // Panels close and focus returns even when no completion is pending.
    Completion completion = std::exchange(m_completion, nullptr);
    std::vector<uint32_t> panels = closePanels();
    m_focus.restore();
    if (!completion)
        return;
    if (!reason.isEmpty())
        report(reason);
    // The caller hears only after the panels have left the screen.
    PanelSettle::afterPanelsGone(this, std::move(panels), [completion = std::move(completion)] {
        completion(pickedNothing<Image>());
    });
}

void WindowPickerController::abort()
{
    // During a capture m_capturing is set, so the capture carries on. finishEmpty then finds
    // m_completion empty and only closes what is open.
    if (m_busy && !m_capturing) {
        // Still freezing: the result is dropped when it arrives.
        m_busy = false;
        ++m_pick;
    }
    finishEmpty();
}

void WindowPickerController::interrupted()
{
    // Unlike finishEmpty, the completion runs at once, without waiting for the panels to settle.
    Completion completion = std::exchange(m_completion, nullptr);
    closePanels();
    m_overlays.releaseSpares(); // they may no longer match the screens
    m_focus.restore();
    if (completion)
        completion(pickedNothing<Image>());
}

std::vector<uint32_t> WindowPickerController::closePanels()
{
    m_interruptions.disarm();
    m_keyboard.release();
    m_painted = 0;
    return m_overlays.closeAll();
}

} // namespace vintrel
