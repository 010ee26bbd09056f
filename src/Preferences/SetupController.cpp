/*
 * Runs the first-run setup window. A lazily created, process-wide controller, which tests can
 * replace, shows a SetupWindow hosting SetupView. Once that window closes, the controller records
 * it as put away, and showIfNeeded stops reopening it. show retains a regular-window activation
 * for the setup owner, and an accepted close releases it through SetupWindow::closeEvent. finish
 * marks setup as seen, then closes the window, which takes the same close path.
 */
#include "Preferences/SetupController.h"

#include "App/AppModel.h"
#include "Design/Tokens/DesignContext.h"
#include "Foundation/SharedInstance.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Platform/AppActivationCoordinator.h"
#include "Platform/Permissions.h"
#include "Preferences/SetupView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace vintrel {

namespace {
SharedInstance<SetupController> &setupControllerSlot()
{
    // Created on first use by this factory unless a test has put another in first.
    static SharedInstance<SetupController> instance(
        [] { return std::make_shared<SetupController>(); });
    return instance;
}
} // namespace

SetupController::SetupController(QObject *parent) : SetupController(Setup{}, parent) {}

SetupController::SetupController(Setup setup, QObject *parent) : QObject(parent), m_setup(setup) {}

AppModel &SetupController::model() const
{
    // Uses the injected model when one is set, else the shared one.
    return m_setup.model ? *m_setup.model : AppModel::shared();
}

SetupController::~SetupController()
{
    // The window has no parent, so the controller owns and deletes it.
    delete m_window;
}

SetupController &SetupController::shared()
{
    return setupControllerSlot().get();
}

void SetupController::setSharedForTesting(std::shared_ptr<SetupController> controller)
{
    setupControllerSlot().replace(std::move(controller));
}

bool SetupController::missingRequiredPermissions()
{
    // Screen capture is checked first; accessibility is asked only when it is granted.
    if (!Permissions::hasScreenCapture())
        return true;
    return !Permissions::hasAccessibility();
}

void SetupController::showIfNeeded()
{
    // Once the window has been closed, this controller never reopens it here, even if setup is
    // still needed.
    if (!m_putAway && needsSetup())
        show();
}

SetupView *SetupController::view() const
{
    return m_window ? m_window->view() : nullptr;
}

void SetupController::show()
{
    AppActivationCoordinator::shared().retainRegularWindow(AppActivationCoordinator::Owner::setup);
    // Created once and centred on the primary screen's available area; later shows keep wherever
    // it was moved.
    if (!m_window) {
        m_window = new SetupWindow(*this);
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SetupController::finish()
{
    // Saved before closing, and also when no window exists.
    LocalAIPreferences::setSetupSeen(true);
    if (m_window)
        m_window->close();
}

void SetupController::windowWillClose()
{
    m_putAway = true;
    AppActivationCoordinator::shared().releaseRegularWindow(AppActivationCoordinator::Owner::setup);
}

SetupWindow::SetupWindow(SetupController &controller)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      m_controller(controller),
      m_view(new SetupView(controller.model(), [&controller] { controller.finish(); }))
{
    setObjectName(QStringLiteral("setupWindow"));
    setWindowTitle(tr("Set Up Vintrel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFixedSize(SetupView::width, SetupView::height);
    designContext::followSchemePalette(this);
}

void SetupWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Only an accepted close releases the activation and marks the window as put away.
    if (event->isAccepted())
        m_controller.windowWillClose();
}

} // namespace vintrel
