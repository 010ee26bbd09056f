/*
 * Draws the pinned image letterboxed in the view. imageRect() computes the largest aspect-kept
 * rectangle centred in the bounds, and paintEvent clips to the rounded corners and applies the
 * alpha that PinPanel::setOpacity passes in.
 */
#include "MenuBar/PinImageView.h"

#include "Design/Surfaces/ContinuousCorners.h"

#include <QPainter>

#include <algorithm>

namespace vintrel {

PinImageView::PinImageView(Image image, QWidget *parent)
    : QWidget(parent), m_image(std::move(image))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PinImageView::setAlpha(double alpha)
{
    // An unchanged alpha skips the repaint.
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    update();
}

QRectF PinImageView::imageRect() const
{
    const Size size = m_image.size();
    // A null or empty image gives an empty rect, which also guards the divisions below.
    if (m_image.isNull() || size.width <= 0 || size.height <= 0)
        return {};
    const QRectF bounds = rect();
    // Example: a 1000 × 500 image in a 400 × 400 view scales by min(0.4, 0.8) = 0.4 and is drawn
    // 400 × 200 at y 100.
    const double scale = std::min(bounds.width() / size.width, bounds.height() / size.height);
    const QSizeF drawn(size.width * scale, size.height * scale);
    return QRectF(bounds.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
}

void PinImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipPath(continuousCorners::roundedRect(rect(), cornerRadius));
    painter.setOpacity(m_alpha);
    painter.drawImage(imageRect(), m_image.bitmap());
}

} // namespace vintrel
