/*
 * Draws a green success capsule holding a check symbol and the translated word "Granted", sized
 * from the fixed spacing constants and the label's font metrics.
 */
#include "Design/Controls/PeltoGrantedBadge.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QPainter>

#include <cmath>

namespace vintrel {

namespace {

constexpr qreal symbolSide = 12;
constexpr qreal spacing = 5;
constexpr qreal horizontalPadding = 10;
constexpr qreal verticalPadding = 5;

} // namespace

PeltoGrantedBadge::PeltoGrantedBadge(QWidget *parent) : QWidget(parent), m_text(tr("Granted"))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(designFont::system(12, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

QSize PeltoGrantedBadge::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The width is symbol, gap, text and padding on both sides: with a 40-point text advance, 12 +
    // 5 + 40 + 20 = 77.
    const qreal width =
        symbolSide + spacing + metrics.horizontalAdvance(m_text) + 2 * horizontalPadding;
    // The taller of the symbol and the text line sets the height, plus 5 above and 5 below.
    const qreal height = std::max(symbolSide, metrics.height()) + 2 * verticalPadding;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void PeltoGrantedBadge::paintEvent(QPaintEvent *)
{
    const QColor green = PeltoSuccessGreen::color(designContext::scheme(this));
    const QRectF bounds(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousCorners::capsule(bounds), DesignColors::withOpacity(green, 0.12));
    // The stroke radius is half the height, so the line follows the capsule's round ends.
    continuousCorners::strokeInside(painter, bounds, bounds.height() / 2, 0.5,
                                    DesignColors::withOpacity(green, 0.18));
    const qreal x = horizontalPadding;
    peltoSymbols::paint(painter, QStringLiteral("checkmark.circle.fill"),
                        QRectF(x, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide),
                        green);
    painter.setFont(font());
    painter.setPen(green);
    // The text box starts after the symbol and the gap; it reaches past the right edge, and left
    // alignment keeps the text at its start.
    painter.drawText(QRectF(x + symbolSide + spacing, 0, bounds.width(), bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

} // namespace vintrel
