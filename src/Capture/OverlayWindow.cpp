#include "Capture/OverlayWindow.h"

#include <QPointer>

namespace vintrel {

OverlayWindow::OverlayWindow(const DisplaySnapshot &snapshot, RegionPickMode mode)
    : PickerPanel(snapshot.screen().info, false), m_view(new OverlayView(snapshot, mode, this))
{
    const QPointer<OverlayWindow> self(this);
    m_view->onSelect = [self](const Rect &cocoa) {
        if (self && self->onSelect)
            self->onSelect(cocoa);
    };
    m_view->onCancel = [self] {
        if (self && self->onCancel)
            self->onCancel();
    };
    m_view->onHoverBegan = [self] {
        if (self && self->onHoverBegan)
            self->onHoverBegan();
    };
    m_view->onPainted = [self] {
        if (self)
            self->contentPainted();
    };
    m_view->setFocus();
}

void OverlayWindow::resizeEvent(QResizeEvent *event)
{
    PickerPanel::resizeEvent(event);
    m_view->setGeometry(rect());
}

} // namespace vintrel
