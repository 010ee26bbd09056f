#pragma once

#include <QObject>

#include <memory>

namespace vintrel {

// The first-run setup window's controller. The window comes with the setup subsystem; until
// then showIfNeeded() only decides whether it would be needed. GUI thread.
class SetupController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    static SetupController &shared();
    static void setSharedForTesting(std::shared_ptr<SetupController> controller);

    // Shows the setup window when screen capture is not allowed; otherwise nothing.
    void showIfNeeded();
    // How often showIfNeeded() found a permission missing.
    int timesNeeded() const { return m_timesNeeded; }

private:
    int m_timesNeeded = 0;
};

} // namespace vintrel
