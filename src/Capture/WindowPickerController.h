#pragma once

#include "Capture/CaptureError.h"
#include "Capture/CaptureSettings.h"
#include "Capture/DisplaySnapshot.h"
#include "Capture/FocusReturn.h"
#include "Capture/PanelSet.h"
#include "Capture/PickInterruptions.h"
#include "Capture/PickOutcome.h"
#include "Capture/WindowCandidates.h"
#include "Capture/WindowHighlightWindow.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Platform/KeyboardGrab.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// Runs one window pick at a time: freezes every screen and lists the windows that may be
// picked on a worker thread, lays a WindowHighlightWindow over each screen, and when the user
// clicks a window closes the panels, waits until they are gone from the screen (PanelSettle)
// and captures that window afresh on a worker thread.
//
// States: idle; preparing (freezing and listing); picking (panels open); capturing. Every
// completion runs exactly once, on the GUI thread: with the window's image; with nothing when
// the user cancels (Esc, a right click, a panel closed or unmapped by another client, a screen
// added or removed, quitting), when nothing can be picked or captured; with pickerBusy at once
// for a request that arrives while preparing or capturing (not started), and with
// pickReplaced for a pick that a newer request replaces. Why a pick ended with nothing, other
// than the user's cancel, goes to the status handler just before the completion runs. GUI
// thread only.
class WindowPickerController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(PickOutcome<Image>)>;
    using StatusHandler = std::function<void(const QString &)>;

    static inline const QString noWindowsText = QStringLiteral("No windows available to capture.");

    WindowPickerController();
    ~WindowPickerController() override;

    static WindowPickerController &shared();
    static void setSharedForTesting(std::shared_ptr<WindowPickerController> controller);

    // Where the picker writes the one-line status of a pick that failed (the application's
    // status line).
    void setStatusHandler(StatusHandler handler) { m_status = std::move(handler); }

    void begin(const CaptureSettings &settings, Completion completion);
    // Ends the pick as a cancel does.
    void abort();

    // Freezing and listing, or capturing the picked window.
    bool isBusy() const { return m_busy; }
    bool isPicking() const { return !m_overlays.isEmpty(); }
    std::vector<WindowHighlightWindow *> overlays() const { return m_overlays.live(); }
    QWindow *keyboardHolder() const { return m_keyboard.holder(); }

signals:
    // Every panel of the pick has painted its frozen screen once.
    void overlaysShown();

private:
    struct Prepared;
    void prepared(std::uint64_t pick, std::shared_ptr<Prepared> result);
    void showOverlays(const std::vector<DisplaySnapshot> &snapshots,
                      const std::vector<WindowCandidate> &candidates);
    void picked(const WindowCandidate &candidate);
    void captured(Result<Image, CaptureError> image);
    // Ends the pick without an image, the status line first when a reason is given.
    void finishEmpty(const QString &reason = {});
    std::vector<uint32_t> closePanels();
    void interrupted();
    void report(const QString &text) const;

    PanelSet<WindowHighlightWindow> m_overlays;
    Completion m_completion;
    Completion m_capturing; // the completion of the window being captured
    CaptureSettings m_settings;
    bool m_busy = false;
    std::uint64_t m_pick = 0;
    int m_painted = 0;
    StatusHandler m_status;
    FocusReturn m_focus;
    KeyboardGrab m_keyboard;
    PickInterruptions m_interruptions;
};

} // namespace vintrel
