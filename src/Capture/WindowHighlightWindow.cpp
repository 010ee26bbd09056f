/*
 * A picker panel for one screen that hosts a WindowHighlightView filling its whole area.
 * setContent swaps in a new view for a new snapshot, passing it only the candidates whose frames
 * meet this screen, and forwards the view's pick, cancel and activity callbacks to the window's
 * own. Each forwarding lambda holds a QPointer, so once the window is gone the callbacks do
 * nothing.
 */
#include "Capture/WindowHighlightWindow.h"

#include <QPointer>

namespace vintrel {

namespace {
std::vector<WindowCandidate> touching(const std::vector<WindowCandidate> &candidates,
                                      const Rect &screen)
{
    std::vector<WindowCandidate> result;
    for (const WindowCandidate &candidate : candidates) {
        // Both frames are in Cocoa global points; the kept candidates stay in their front-to-back
        // order.
        if (candidate.cocoaFrame.intersects(screen))
            result.push_back(candidate);
    }
    return result;
}
} // namespace

WindowHighlightWindow::WindowHighlightWindow(const DisplaySnapshot &snapshot,
                                             const std::vector<WindowCandidate> &candidates)
    : PickerPanel(snapshot.screen().info, false)
{
    setContent(snapshot, candidates);
}

void WindowHighlightWindow::setContent(const DisplaySnapshot &snapshot,
                                       const std::vector<WindowCandidate> &candidates)
{
    // The old view goes first, so only one view lies over the panel.
    releaseContent();
    m_view = new WindowHighlightView(snapshot, touching(candidates, snapshot.screen().frame), this);
    m_view->setGeometry(rect());
    const QPointer<WindowHighlightWindow> self(this);
    m_view->onPick = [self](const WindowCandidate &candidate) {
        if (self && self->onPick)
            self->onPick(candidate);
    };
    m_view->onCancel = [self] {
        if (self && self->onCancel)
            self->onCancel();
    };
    m_view->onBecameActive = [self] {
        if (self && self->onBecameActive)
            self->onBecameActive();
    };
    m_view->onPainted = [self] {
        // Each finished paint of the view is reported through contentPainted.
        if (self)
            self->contentPainted();
    };
    // The view takes the focus so Escape reaches its keyPressEvent.
    m_view->setFocus();
    m_view->show();
}

void WindowHighlightWindow::releaseContent()
{
    if (!m_view)
        return;
    // Later, as the view may be in the middle of the event that ended the pick.
    m_view->hide();
    m_view->deleteLater();
    m_view = nullptr;
}

void WindowHighlightWindow::resizeEvent(QResizeEvent *event)
{
    PickerPanel::resizeEvent(event);
    // The view follows every resize so it always covers the panel.
    if (m_view)
        m_view->setGeometry(rect());
}

} // namespace vintrel
