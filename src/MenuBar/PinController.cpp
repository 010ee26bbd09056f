#include "MenuBar/PinController.h"

#include "Foundation/SharedInstance.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

namespace vintrel {

namespace {

SharedInstance<PinController> &sharedSlot()
{
    static SharedInstance<PinController> slot([] { return std::make_shared<PinController>(); });
    return slot;
}

} // namespace

PinController::PinController() = default;

PinController::~PinController()
{
    for (const QPointer<QWidget> &panel : m_panels)
        delete panel.data();
}

PinController &PinController::shared()
{
    return sharedSlot().get();
}

void PinController::setSharedForTesting(std::shared_ptr<PinController> controller)
{
    sharedSlot().replace(std::move(controller));
}

void PinController::pin(const Image &image)
{
    // Closed windows have deleted themselves; forget them.
    std::erase_if(m_panels, [](const QPointer<QWidget> &panel) { return panel.isNull(); });
    auto *panel = new QLabel(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("pinPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    QPixmap pixmap = QPixmap::fromImage(image.bitmap());
    pixmap.setDevicePixelRatio(image.pixelScale());
    panel->setPixmap(pixmap);
    panel->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        panel->move(screen->availableGeometry().center() - panel->rect().center());
    m_panels.emplace_back(panel);
    panel->show();
    panel->raise();
    panel->activateWindow();
}

std::vector<QWidget *> PinController::panels() const
{
    std::vector<QWidget *> open;
    for (const QPointer<QWidget> &panel : m_panels) {
        if (panel)
            open.push_back(panel.data());
    }
    return open;
}

} // namespace vintrel
