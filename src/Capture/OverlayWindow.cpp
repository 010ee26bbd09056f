/*
 * Ties one OverlayView to a PickerPanel: the view fills the panel, and its callbacks are forwarded
 * to the window's own through a QPointer, so a callback that runs after the window is gone does
 * nothing. setContent can refill a reused panel for a new pick; releaseContent tears the view down
 * and defers its deletion.
 */
#include "Capture/OverlayWindow.h"

#include <QPointer>

namespace vintrel {

OverlayWindow::OverlayWindow(const DisplaySnapshot &snapshot, RegionPickMode mode)
    : PickerPanel(snapshot.screen().info, false)
{
    setContent(snapshot, mode);
}

void OverlayWindow::setContent(const DisplaySnapshot &snapshot, RegionPickMode mode)
{
    // Any earlier view is torn down first, so only one view ever feeds the callbacks.
    releaseContent();
    m_view = new OverlayView(snapshot, mode, this);
    m_view->setGeometry(rect());
    // Each lambda checks this pointer, since the view's deferred deletion can outlive the window.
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
        // Painting is reported to the panel itself, not to a public callback.
        if (self)
            self->contentPainted();
    };
    // The new view takes focus, so its key events reach OverlaySelection.
    m_view->setFocus();
    m_view->show();
}

void OverlayWindow::releaseContent()
{
    if (!m_view)
        return;
    // Later, as the view may be in the middle of the event that ended the pick.
    m_view->teardown();
    m_view->hide();
    m_view->deleteLater();
    // After this, overlayView() returns null until setContent runs again.
    m_view = nullptr;
}

void OverlayWindow::resizeEvent(QResizeEvent *event)
{
    PickerPanel::resizeEvent(event);
    // Keeps the view covering the whole panel after the panel's geometry changes.
    if (m_view)
        m_view->setGeometry(rect());
}

} // namespace vintrel
