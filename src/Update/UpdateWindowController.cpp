/*
 * Keeps one Software Update window per controller and pairs it with the activation coordinator's
 * software-update hold. show() asks for the hold on each call, but makes, connects and centres the
 * window only the first time. The window's closing signal runs windowWillClose, which cancels a
 * check or download still running and then gives the hold back.
 */
#include "Update/UpdateWindowController.h"

#include "Foundation/SharedInstance.h"
#include "Platform/AppActivationCoordinator.h"
#include "Update/SoftwareUpdateView.h"
#include "Update/UpdateService.h"

#include <QGuiApplication>
#include <QScreen>

namespace vintrel {

namespace {

using Owner = AppActivationCoordinator::Owner;
using Kind = UpdateUIState::Kind;

SharedInstance<UpdateWindowController> &updateWindowControllerSlot()
{
    // The factory makes a controller with make_shared; setSharedForTesting replaces what the slot
    // holds.
    static SharedInstance<UpdateWindowController> instance(
        [] { return std::make_shared<UpdateWindowController>(); });
    return instance;
}

} // namespace

UpdateWindowController::UpdateWindowController() = default;
UpdateWindowController::~UpdateWindowController() = default;

UpdateWindowController &UpdateWindowController::shared()
{
    return updateWindowControllerSlot().get();
}

void UpdateWindowController::setSharedForTesting(std::shared_ptr<UpdateWindowController> controller)
{
    updateWindowControllerSlot().replace(std::move(controller));
}

void UpdateWindowController::show()
{
    AppActivationCoordinator::shared().retainRegularWindow(Owner::softwareUpdate);
    if (!m_window) {
        m_window = std::make_unique<SoftwareUpdateView>(UpdateService::shared());
        connect(m_window.get(), &SoftwareUpdateView::closing, this,
                &UpdateWindowController::windowWillClose);
        // With no primary screen the window keeps its default place; later shows never move it.
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_window->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_window->move(frame.topLeft());
        }
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void UpdateWindowController::close()
{
    if (m_window && m_window->isVisible())
        m_window->close();
}

void UpdateWindowController::windowWillClose()
{
    UpdateService &updates = UpdateService::shared();
    // The state is read at closing time, so an installing, failed or finished state is left alone.
    if (updates.uiState().is(Kind::checking) || updates.uiState().is(Kind::downloading))
        updates.cancelCheck();
    AppActivationCoordinator::shared().releaseRegularWindow(Owner::softwareUpdate);
}

} // namespace vintrel
