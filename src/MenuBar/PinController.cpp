/*
 * Keeps the process's list of open pins. pin() builds a PinPanel fitted to the free area of the
 * screen under the pointer (or the primary screen), centres it there, shows it and records it.
 * Each panel's onClose callback reports back through closed(), which drops the panel from the list
 * and schedules its deletion. The shared instance lives in a SharedInstance slot that tests can
 * replace. The destructor deletes whatever pins are still listed.
 */
#include "MenuBar/PinController.h"

#include "Foundation/SharedInstance.h"
#include "MenuBar/PinPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <algorithm>

namespace vintrel {

namespace {

SharedInstance<PinController> &pinControllerSlot()
{
    static SharedInstance<PinController> instance([] { return std::make_shared<PinController>(); });
    return instance;
}

} // namespace

PinController::PinController() = default;

PinController::~PinController()
{
    // The list is emptied before the pins are deleted, so it holds no freed pointer while the loop
    // runs.
    for (PinPanel *panel : std::exchange(m_panels, {}))
        delete panel;
}

PinController &PinController::shared()
{
    return pinControllerSlot().get();
}

void PinController::setSharedForTesting(std::shared_ptr<PinController> controller)
{
    pinControllerSlot().replace(std::move(controller));
}

void PinController::pin(const Image &image)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the empty rect leaves the pin unfitted and at its default position.
    const QRect visible = screen ? screen->availableGeometry() : QRect();
    const std::optional<Size> area =
        visible.isEmpty() ? std::nullopt
                          : std::optional<Size>(Size(visible.width(), visible.height()));

    auto *panel = new PinPanel(image, area);
    QPointer<PinPanel> weakPanel(panel);
    QPointer<PinController> weakSelf(this);
    // Both captures are weak pointers, so a callback that runs after the panel or the controller
    // is gone does nothing.
    panel->onClose = [weakPanel, weakSelf] {
        if (weakPanel && weakSelf)
            weakSelf->closed(weakPanel);
    };
    if (!visible.isEmpty()) {
        const QSize size = panel->size();
        // Integer centring: for an available area of (0, 25, 1920 × 1055) and a 420 × 300 pin, the
        // pin goes to (750, 402).
        panel->move(visible.x() + (visible.width() - size.width()) / 2,
                    visible.y() + (visible.height() - size.height()) / 2);
    }
    panel->orderFrontAndFocus();
    m_panels.push_back(panel);
}

void PinController::closed(PinPanel *panel)
{
    const auto found = std::find(m_panels.begin(), m_panels.end(), panel);
    // An unknown or already removed panel is ignored, so a second report for the same pin does
    // nothing.
    if (found == m_panels.end())
        return;
    m_panels.erase(found);
    // The close may come from the pin's own key or button handler: free it once that returns.
    panel->deleteLater();
}

} // namespace vintrel
