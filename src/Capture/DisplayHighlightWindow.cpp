#include "Capture/DisplayHighlightWindow.h"

#include <QPointer>

namespace vintrel {

DisplayHighlightWindow::DisplayHighlightWindow(const CaptureScreen &screen, const QString &title,
                                               const QString &detail,
                                               std::optional<DisplaySnapshot> snapshot)
    : PickerPanel(screen.info, !snapshot)
{
    m_view = new DisplayHighlightView(title, detail, std::move(snapshot), this);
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
    m_view->setFocus();
}

void DisplayHighlightWindow::resizeEvent(QResizeEvent *event)
{
    PickerPanel::resizeEvent(event);
    m_view->setGeometry(rect());
}

} // namespace vintrel
