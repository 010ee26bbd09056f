#pragma once

#include <QObject>

#include <memory>

namespace vintrel {

class SoftwareUpdateView;

// The one Software Update window: made by the first `show()` and kept for the run. While it is
// open it holds the software-update activation hold. Closing it, by any way, stops a running
// check or download, never an installation.
//
// GUI thread.
class UpdateWindowController : public QObject {
    Q_OBJECT
public:
    UpdateWindowController();
    ~UpdateWindowController() override;

    // Opens the window, or brings it to the front where it stands; centred when first made.
    void show();
    // Closes the window when it is open.
    void close();
    // Null until the first `show()`.
    SoftwareUpdateView *window() const { return m_window.get(); }

    static UpdateWindowController &shared();
    static void setSharedForTesting(std::shared_ptr<UpdateWindowController> controller);

private:
    void windowWillClose();

    std::unique_ptr<SoftwareUpdateView> m_window;
};

} // namespace vintrel
