#pragma once

#include "Capture/CaptureSettings.h"
#include "Capture/DisplaySnapshot.h"
#include "Capture/FocusReturn.h"
#include "Capture/OverlayWindow.h"
#include "Capture/PanelSet.h"
#include "Capture/PickInterruptions.h"
#include "Capture/PickOutcome.h"
#include "Capture/RegionPickMode.h"
#include "Foundation/Image.h"
#include "Markup/LastRegion.h"
#include "Platform/KeyboardGrab.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// Runs one region pick at a time: freezes every screen on a worker thread, lays an
// OverlayWindow over each, cuts the confirmed selection out of the frozen pictures (stitching
// across screens), remembers it as the last region and gives the focus back.
//
// States: idle; preparing (the screens are being frozen); showing (panels open); and, after
// the panels closed, a short settle before the completion runs (see PanelSettle). Every
// completion runs exactly once, on the GUI thread:
// - with the image when a selection is confirmed;
// - with nothing when the user cancels (Esc, a right click, a panel closed or unmapped by
//   another client, a screen added or removed, quitting), when the selection is under 1 x 1
//   point or nothing can be cut;
// - with pickerBusy at once when the request arrives while the screens are still being
//   frozen (it is not started), and with pickReplaced when a newer request replaces the pick
//   that is showing;
// - with the error when the screens cannot be frozen.
// The keyboard grab of the pick starts on the primary screen's panel, follows the pointer to
// the panel under it, and ends with the panels. GUI thread only.
class OverlayController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(PickOutcome<Image>)>;

    OverlayController();
    ~OverlayController() override;

    static OverlayController &shared();
    static void setSharedForTesting(std::shared_ptr<OverlayController> controller);

    void begin(RegionPickMode mode, const CaptureSettings &settings, Completion completion);
    // Ends the pick as a cancel does.
    void abort();

    bool isPreparing() const { return m_preparing; }
    // Panels are open.
    bool isSelecting() const { return !m_overlays.isEmpty(); }
    // The mode of the running pick, or of the last one.
    RegionPickMode mode() const { return m_mode; }
    // The rectangle of the last pick that produced an image, with the frame of its screen;
    // set before that pick's completion runs, kept through cancelled and failed picks.
    const std::optional<LastRegion> &lastRegion() const { return m_lastRegion; }
    // The open panels, in the order of the snapshots (primary first).
    std::vector<OverlayWindow *> overlays() const { return m_overlays.live(); }
    // The panel whose keyboard grab is in place, if any.
    QWindow *keyboardHolder() const { return m_keyboard.holder(); }

signals:
    // Every panel of the pick has painted its frozen screen once.
    void overlaysShown();

private:
    void prepared(std::uint64_t pick, Result<std::vector<DisplaySnapshot>, CaptureError> snapshots);
    void showOverlays();
    void hoverBegan(OverlayWindow *panel);
    void finish(const Rect &cocoaRect, const DisplaySnapshot &snapshot);
    // Closes the panels and lets the frozen pictures go; returns the panels' X windows.
    std::vector<uint32_t> closePanels();
    // Closes the panels and gives the focus back, except in translate mode.
    std::vector<uint32_t> cancel();
    // Runs a completion once the closed panels are gone from the screen.
    void deliver(Completion completion, PickOutcome<Image> outcome, std::vector<uint32_t> panels);
    void interrupted();

    PanelSet<OverlayWindow> m_overlays;
    std::vector<DisplaySnapshot> m_snapshots;
    Completion m_completion;
    RegionPickMode m_mode = RegionPickMode::capture;
    CaptureSettings m_settings;
    bool m_preparing = false;
    std::uint64_t m_pick = 0; // counts picks, so a late snapshot of an aborted one is dropped
    int m_painted = 0;
    FocusReturn m_focus;
    std::optional<LastRegion> m_lastRegion;
    KeyboardGrab m_keyboard;
    PickInterruptions m_interruptions;
};

} // namespace vintrel
