/*
 * Hosts one DisplayHighlightView that fills a PickerPanel, and forwards the view's pick and cancel
 * to the window's own callbacks. The panel is translucent exactly when it is given no snapshot.
 * setContent builds a fresh view each time the panel is reused, releaseContent retires the old
 * one, and resizeEvent keeps the view covering the whole panel.
 */
#include "Capture/DisplayHighlightWindow.h"

#include <QPointer>

namespace vintrel {

DisplayHighlightWindow::DisplayHighlightWindow(const CaptureScreen &screen, const QString &title,
                                               const QString &detail,
                                               std::optional<DisplaySnapshot> snapshot)
    : PickerPanel(screen.info, !snapshot)
{
    setContent(title, detail, std::move(snapshot));
}

void DisplayHighlightWindow::setContent(const QString &title, const QString &detail,
                                        std::optional<DisplaySnapshot> snapshot)
{
    releaseContent();
    m_view = new DisplayHighlightView(title, detail, std::move(snapshot), this);
    m_view->setGeometry(rect());
    // The callbacks hold a QPointer, so a view event after the window is destroyed reaches
    // nothing.
    const QPointer<DisplayHighlightWindow> self(this);
    m_view->onPick = [self] {
        if (self && self->onPick)
            self->onPick();
    };
    m_view->onCancel = [self] {
        if (self && self->onCancel)
            self->onCancel();
    };
    m_view->onPainted = [self] {
        if (self)
            self->contentPainted();
    };
    // The view takes the focus so that Escape reaches its keyPressEvent.
    m_view->setFocus();
    m_view->show();
}

void DisplayHighlightWindow::releaseContent()
{
    if (!m_view)
        return;
    // Later, as the view may be in the middle of the event that ended the pick.
    m_view->hide();
    m_view->deleteLater();
    m_view = nullptr;
}

void DisplayHighlightWindow::resizeEvent(QResizeEvent *event)
{
    PickerPanel::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

} // namespace vintrel
