#include "Editor/EditorPopover.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace vintrel {

// A transient of its window, which the window manager keeps over it; were it above all ordinary
// windows, it would come over a thumbnail panel holding its failure note.
EditorPopover::EditorPopover(QWidget *content, QWidget *owner, int padding)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_content(content)
{
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Its scroll bars and fields in the scheme's colours, like the panel's own controls.
    designContext::followSchemePalette(this);
    auto *layout = new QVBoxLayout(this);
    const int inset = padding + 1; // inside the border
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(content);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    qApp->installEventFilter(this);
}

EditorPopover::~EditorPopover()
{
    qApp->removeEventFilter(this);
}

void EditorPopover::showBelow(QWidget *anchor)
{
    m_anchor = anchor;
    adjustSize();
    QPoint place;
    QRect available;
    if (anchor) {
        const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2, anchor->height()));
        place = QPoint(below.x() - width() / 2, below.y() + gap);
        if (QScreen *screen = anchor->screen())
            available = screen->availableGeometry();
    }
    if (available.isValid()) {
        place.setX(std::clamp(place.x(), available.left(), available.right() - width() + 1));
        place.setY(std::clamp(place.y(), available.top(), available.bottom() - height() + 1));
    }
    move(place);
    show();
    raise();
    activateWindow();
}

void EditorPopover::dismiss()
{
    if (!isVisible())
        return;
    hide();
    // The keys go back to the window the popover came from, while that is on screen.
    if (QWidget *owner = parentWidget(); owner && owner->window()->isVisible())
        owner->window()->activateWindow();
    emit dismissed();
}

bool EditorPopover::isInside(QWidget *widget) const
{
    // Its own windows (a colour dialog it opened) count as inside.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (w == this || w == m_anchor)
            return true;
    }
    return false;
}

bool EditorPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (!isVisible() || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // It goes with the window it came from (closed, or minimised), never floating on alone.
    if (event->type() == QEvent::Hide && parentWidget() && widget == parentWidget()->window())
        dismiss();
    if (event->type() == QEvent::MouseButtonPress && !isInside(widget))
        dismiss();
    // Escape closes the popover also while the keyboard is still with the window it belongs
    // to (the window manager may not have handed the focus over yet), and goes no further.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (widget->window() == this || widget->window() == owner) {
            dismiss();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditorPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EditorPopover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No compositor is promised, so the corners are cut rather than painted translucent.
    setMask(QRegion(
        continuousCorners::roundedRect(QRectF(rect()), cornerRadius).toFillPolygon().toPolygon()));
}

QColor EditorPopover::fill(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(0x2a, 0x2b, 0x30) : QColor(0xf6, 0xf6, 0xf8);
}

void EditorPopover::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QPainterPath shape = continuousCorners::roundedRect(bounds, cornerRadius);
    painter.fillPath(shape, fill(scheme));
    continuousCorners::strokeInside(painter, bounds, cornerRadius, 1,
                                    DesignColors::primary(scheme, dark ? 0.16 : 0.12));
}

} // namespace vintrel
