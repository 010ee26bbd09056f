#include "Capture/WindowHighlightWindow.h"

#include <QPointer>

namespace vintrel {

namespace {
std::vector<WindowCandidate> touching(const std::vector<WindowCandidate> &candidates,
                                      const Rect &screen)
{
    std::vector<WindowCandidate> result;
    for (const WindowCandidate &candidate : candidates) {
        if (candidate.cocoaFrame.intersects(screen))
            result.push_back(candidate);
    }
    return result;
}
} // namespace

WindowHighlightWindow::WindowHighlightWindow(const DisplaySnapshot &snapshot,
                                             const std::vector<WindowCandidate> &candidates)
    : PickerPanel(snapshot.screen().info, false),
      m_view(new WindowHighlightView(snapshot, touching(candidates, snapshot.screen().frame), this))
{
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
        if (self)
            self->contentPainted();
    };
    m_view->setFocus();
}

void WindowHighlightWindow::resizeEvent(QResizeEvent *event)
{
    PickerPanel::resizeEvent(event);
    m_view->setGeometry(rect());
}

} // namespace vintrel
