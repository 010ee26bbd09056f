#include "Capture/DelayedCaptureHUDView.h"

#include "Design/Tokens/DesignFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QToolTip>

namespace vintrel {

DelayedCaptureHUDView::DelayedCaptureHUDView(bool translucent, QWidget *parent)
    : QWidget(parent), m_translucent(translucent)
{
    setFixedSize(panelSide, panelSide);
    setToolTip(QStringLiteral("Click to cancel"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void DelayedCaptureHUDView::setSeconds(int seconds)
{
    if (m_seconds == seconds)
        return;
    m_seconds = seconds;
    update();
}

QRectF DelayedCaptureHUDView::badgeRect() const
{
    const qreal inset = (panelSide - badgeSide) / 2.0;
    return QRectF(inset, inset, badgeSide, badgeSide);
}

bool DelayedCaptureHUDView::onBadge(QPointF p) const
{
    const QPointF d = p - badgeRect().center();
    const qreal r = badgeSide / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

bool DelayedCaptureHUDView::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // Qt puts a tooltip just under the pointer and pushes it back inside the screen, which
    // here is over the badge, and the badge comes to the front again every second. Anchored
    // at the badge's lower edge, the tip lies wholly below it (or below and to its left).
    const QPoint below = mapToGlobal(QPoint(int(badgeRect().left()), height()));
    QToolTip::showText(below, toolTip(), this, badgeRect().toAlignedRect());
    return true;
}

void DelayedCaptureHUDView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge = badgeRect();
    if (m_translucent) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The panel's shadow, drawn into the margin around the circle.
        QRadialGradient shadow(badge.center() + QPointF(0, 2), badgeSide / 2.0 + 7);
        shadow.setColorAt(0.8, QColor::fromRgbF(0, 0, 0, 0.3));
        shadow.setColorAt(1.0, QColor::fromRgbF(0, 0, 0, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(badge.center() + QPointF(0, 2), badgeSide / 2.0 + 7,
                            badgeSide / 2.0 + 7);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.72));
    painter.drawEllipse(badge);
    const QString number = QString::number(m_seconds);
    painter.setPen(Qt::white);
    painter.setFont(numberFont(number));
    painter.drawText(badge, Qt::AlignCenter | Qt::TextDontClip, number);
}

QFont DelayedCaptureHUDView::numberFont(const QString &number) const
{
    // A long count (a delay given by URL may run to hours) steps down from the badge's size
    // until its digits, centred, lie inside the circle clear of its edge.
    const qreal room = badgeSide / 2.0 - digitMargin;
    QFont font = designFont::system(numberPoints, QFont::DemiBold);
    for (qreal size = numberPoints; size > 1; size -= 1) {
        font.setPointSizeF(size);
        const QRectF digits = QFontMetricsF(font).tightBoundingRect(number);
        const qreal halfWidth = digits.width() / 2;
        const qreal halfHeight = digits.height() / 2;
        if (halfWidth * halfWidth + halfHeight * halfHeight <= room * room)
            break;
    }
    return font;
}

void DelayedCaptureHUDView::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton && onBadge(event->position());
}

void DelayedCaptureHUDView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = std::exchange(m_pressed, false) && event->button() == Qt::LeftButton &&
                       onBadge(event->position());
    if (!click || !onCancel)
        return;
    const std::function<void()> cancel = onCancel; // the action may replace or end this view
    cancel();
}

} // namespace vintrel
