/*
 * Draws a header button with a title and a chevron turned by an AnimatedValue, and keeps the open
 * state. Clicks go through setOpen() and then emit openChanged(). setOpen() sets the turn's
 * target, and the value's callback repaints the button at each step of the turn.
 */
#include "Editor/DisclosureButton.h"

#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QFontMetrics>
#include <QPainter>

namespace vintrel {

DisclosureButton::DisclosureButton(const QString &title, int titlePoints, int chevronPoints,
                                   PeltoAnimation motion, QWidget *parent)
    : QAbstractButton(parent), m_titlePoints(titlePoints), m_chevronPoints(chevronPoints),
      m_motion(motion), m_angle(new AnimatedValue(0, this, [this] { QWidget::update(); }))
{
    setText(title);
    setAccessibleName(title.isEmpty() ? tr("Show or hide") : title);
    setSizePolicy(title.isEmpty() ? QSizePolicy::Fixed : QSizePolicy::Expanding,
                  QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        setOpen(!m_open);
        emit openChanged(m_open);
    });
}

void DisclosureButton::setOpen(bool open)
{
    if (m_open == open)
        return;
    m_open = open;
    const qreal target = open ? 0 : 180;
    // A button not on screen, or one shown with reduce motion on, snaps to the end angle instead
    // of animating.
    if (designContext::reduceMotion() || !isVisible())
        m_angle->jumpTo(target);
    else
        m_angle->animateTo(target, m_motion);
}

qreal DisclosureButton::chevronAngle() const
{
    return m_angle->value();
}

QFont DisclosureButton::titleFont() const
{
    return designFont::system(m_titlePoints, QFont::DemiBold);
}

QSize DisclosureButton::sizeHint() const
{
    // The chevron box is its point size plus 4: 12 points gives a 16 x 16 hint without a title.
    // With a title, the title's width plus an 8-point gap is added.
    const int chevron = m_chevronPoints + 4;
    if (text().isEmpty())
        return QSize(chevron, chevron);
    const QFontMetrics metrics(titleFont());
    return QSize(metrics.horizontalAdvance(text()) + 8 + chevron,
                 std::max(metrics.height(), chevron));
}

void DisclosureButton::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = m_chevronPoints + 4;
    const QRectF chevron(width() - side, (height() - side) / 2, side, side);
    if (!text().isEmpty()) {
        painter.setFont(titleFont());
        painter.setPen(DesignColors::primary(scheme));
        painter.drawText(QRectF(0, 0, chevron.left() - 4, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    // Rotating about the chevron box's centre turns the symbol in place. The title was drawn
    // before the rotation, so it stays upright.
    painter.translate(chevron.center());
    painter.rotate(m_angle->value());
    painter.translate(-chevron.center());
    peltoSymbols::paint(painter, QStringLiteral("chevron.up"), chevron,
                        DesignColors::secondary(scheme, isDown() ? 0.6 : 1));
}

} // namespace vintrel
