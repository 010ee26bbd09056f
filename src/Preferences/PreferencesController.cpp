/*
 * Keeps one lazily created controller per process and, through it, one Settings window. show()
 * records the asked tab and takes the settings hold on the activation coordinator. It builds the
 * window on first use and brings it forward. The event filter gives the hold back when a Close
 * event arrives. The view reads the pending tab and the model through this controller.
 */
#include "Preferences/PreferencesController.h"

#include "App/AppModel.h"
#include "Design/Tokens/DesignContext.h"
#include "Foundation/SharedInstance.h"
#include "Platform/AppActivationCoordinator.h"
#include "Preferences/PreferencesView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace vintrel {

namespace {

SharedInstance<PreferencesController> &preferencesControllerSlot()
{
    // Created on the first shared() call; setSharedForTesting() replaces what the slot hands out.
    static SharedInstance<PreferencesController> slot(
        [] { return std::make_shared<PreferencesController>(); });
    return slot;
}

} // namespace

PreferencesController::PreferencesController(QObject *parent)
    : PreferencesController(Setup{}, parent)
{
}

PreferencesController::PreferencesController(Setup setup, QObject *parent)
    : QObject(parent), m_setup(setup)
{
}

AppModel &PreferencesController::model() const
{
    // Resolved on every call, so a null Setup model follows whatever AppModel::shared() returns at
    // that moment.
    return m_setup.model ? *m_setup.model : AppModel::shared();
}

PreferencesController::~PreferencesController()
{
    // The window has no parent, so the controller deletes it; m_window is a QPointer and is null
    // when nothing was built.
    delete m_window;
}

PreferencesController &PreferencesController::shared()
{
    return preferencesControllerSlot().get();
}

void PreferencesController::setSharedForTesting(std::shared_ptr<PreferencesController> controller)
{
    preferencesControllerSlot().replace(std::move(controller));
}

void PreferencesController::show(const std::optional<QString> &tab)
{
    // Set before the window is built, so the view's first show event already finds it.
    m_pendingTab = tab;
    AppActivationCoordinator::shared().retainRegularWindow(
        AppActivationCoordinator::Owner::settings);
    if (!m_window)
        buildWindow();
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    // A window that was on screen already gets no show event: the asked tab is applied here
    // too, so a request naming a tab shows it whether or not Settings was open.
    m_view->applyPendingTab();
    m_window->raise();
    m_window->activateWindow();
}

void PreferencesController::buildWindow()
{
    // A top-level window with no parent, reached only through m_window.
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("settingsWindow"));
    window->setWindowTitle(tr("Settings"));
    // The window outlives a close, so the next show() reuses it with its tab and position.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new PreferencesView(*this);
    layout->addWidget(m_view);
    window->setMinimumSize(minimumSize);
    window->resize(contentSize);
    // Centred once, here; later requests leave the window where the user put it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Example: an available area of 1920×1080 at the origin has its centre at (959, 539), so
        // the 680×680 frame gets its top left at (620, 200).
        QRect frame(QPoint(), contentSize);
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->installEventFilter(this);
    designContext::followSchemePalette(window);
    m_window = window;
}

bool PreferencesController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        windowWillClose();
    // The event is passed on unchanged, so the close still goes ahead and hides the window.
    return QObject::eventFilter(watched, event);
}

void PreferencesController::windowWillClose()
{
    AppActivationCoordinator::shared().releaseRegularWindow(
        AppActivationCoordinator::Owner::settings);
}

} // namespace vintrel
