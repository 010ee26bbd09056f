/*
 * Shows a rating as a row of capsules laid out left to right. setRating stores the numbers,
 * updates the accessible name and asks for a new layout and a repaint. sizeHint derives the row's
 * width from the pip size and spacing, and paintEvent fills the first `filled` capsules with the
 * accent colour.
 */
#include "Design/Controls/PeltoRatingPips.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QPainter>

#include <algorithm>

namespace vintrel {

PeltoRatingPips::PeltoRatingPips(int filled, int total, QWidget *parent)
    : QWidget(parent), m_filled(0), m_total(0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setRating(filled, total);
}

void PeltoRatingPips::setRating(int filled, int total)
{
    m_filled = filled;
    // A negative total is clamped to 0, which gives an empty size and paints no pips.
    m_total = std::max(0, total);
    setAccessibleName(tr("%1 of %2").arg(filled).arg(total));
    // The width depends on the total, so the layout must be asked for a new size hint.
    updateGeometry();
    update();
}

QSize PeltoRatingPips::sizeHint() const
{
    if (m_total == 0)
        return QSize(0, 0);
    // For example, 5 pips give 9 * 5 + 3 * 4 = 57 wide by 5 tall.
    return QSize(pip.width() * m_total + spacing * (m_total - 1), pip.height());
}

void PeltoRatingPips::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const QColor accent = designContext::accent(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The row is centred vertically when the widget is taller than a pip.
    const qreal top = (height() - pip.height()) / 2.0;
    for (int i = 0; i < m_total; ++i) {
        const QRectF capsule(i * (pip.width() + spacing), top, pip.width(), pip.height());
        painter.fillPath(continuousCorners::capsule(capsule),
                         isFilled(i) ? accent : DesignColors::primary(scheme, 0.12));
    }
}

} // namespace vintrel
