#pragma once

#include "Capture/CaptureScreen.h"
#include "Capture/CaptureSettings.h"
#include "Capture/DisplayHighlightWindow.h"
#include "Capture/DisplaySnapshot.h"
#include "Capture/FocusReturn.h"
#include "Capture/PanelSet.h"
#include "Capture/PickInterruptions.h"
#include "Capture/PickOutcome.h"
#include "Platform/KeyboardGrab.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// Asks which display a whole-display capture should take. With one display it answers at
// once; with several it lays a DisplayHighlightWindow with a "Display 1 / 1920 × 1080" card
// over every screen and the user clicks one. The caller captures the display afresh; the
// completion runs only once the panels are gone from the screen (PanelSettle), so that capture
// never shows them.
//
// Every completion runs exactly once, on the GUI thread: with the display; with nothing when
// the user cancels (Esc, a right click, a panel closed or unmapped by another client, a screen
// added or removed, quitting); with pickerBusy at once for a request that arrives while the
// display list is being read (not started), and with pickReplaced for a pick that a newer
// request with several displays replaces; with the error when the display list cannot be read
// or lists no display.
// The keyboard grab stays on the first panel, so Escape works wherever the pointer is. GUI
// thread only.
class DisplayPickerController : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(PickOutcome<CaptureScreen>)>;

    DisplayPickerController();
    ~DisplayPickerController() override;

    static DisplayPickerController &shared();
    static void setSharedForTesting(std::shared_ptr<DisplayPickerController> controller);

    // Reads the display list on a worker thread, then answers or opens the panels.
    void present(const CaptureSettings &settings, Completion completion);
    // Opens one panel per display; `snapshots`, when given, lie under the tint (no compositor).
    void begin(const std::vector<CaptureScreen> &displays,
               const std::vector<DisplaySnapshot> &snapshots, Completion completion);
    // Ends the pick as a cancel does.
    void abort();

    bool isPreparing() const { return m_preparing; }
    bool isChoosing() const { return !m_windows.isEmpty(); }
    std::vector<DisplayHighlightWindow *> windows() const { return m_windows.live(); }
    QWindow *keyboardHolder() const { return m_keyboard.holder(); }

    // The card of the display at `index` (from 0) of the list.
    static QString title(int index);
    static QString detail(const CaptureScreen &display);

signals:
    // Every panel has painted once.
    void panelsShown();

private:
    struct Listed;
    void listed(std::uint64_t request, std::shared_ptr<Listed> result);
    void done(std::optional<CaptureScreen> display);
    std::vector<uint32_t> closePanels();
    void interrupted();

    PanelSet<DisplayHighlightWindow> m_windows;
    Completion m_completion; // of the panels on screen
    Completion m_listing;    // of the request whose display list is being read
    bool m_preparing = false;
    std::uint64_t m_request = 0;
    int m_painted = 0;
    FocusReturn m_focus;
    KeyboardGrab m_keyboard;
    PickInterruptions m_interruptions;
};

} // namespace vintrel
