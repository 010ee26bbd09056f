/*
 * Paints a translucent bar: a white wash under an ultraThin material as its fill, and a half-pixel
 * hairline along its bottom edge drawn through a ForegroundLayer callback. The hairline's gradient
 * fades from left to right, and both parts follow the widget's colour scheme.
 */
#include "Design/PeltoChromeBar.h"

#include "Design/DesignColors.h"
#include "Design/DesignContext.h"
#include "Design/ForegroundLayer.h"

#include <QLinearGradient>
#include <QPainter>

namespace vintrel {

PeltoChromeBar::PeltoChromeBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    new ForegroundLayer(this, [this](QPainter &painter, const QRectF &bounds) {
        const bool dark = DesignContext::scheme(this) == ColorScheme::Dark;
        // The hairline is 0.5 tall and sits flush with the bottom edge of the bounds.
        const QRectF hairline(bounds.left(), bounds.bottom() - 0.5, bounds.width(), 0.5);
        QLinearGradient gradient(hairline.topLeft(), hairline.topRight());
        gradient.setColorAt(0, DesignColors::white(dark ? 0.10 : 0.38));
        gradient.setColorAt(1, DesignColors::white(dark ? 0.03 : 0.10));
        painter.fillRect(hairline, gradient);
    });
}

void PeltoChromeBar::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = DesignContext::scheme(this);
    QPainter painter(this);
    // The white wash is much stronger in light mode (0.42) than in dark mode (0.03).
    painter.fillRect(rect(), DesignColors::white(scheme == ColorScheme::Dark ? 0.03 : 0.42));
    painter.fillRect(rect(), DesignColors::material(DesignColors::Material::UltraThin, scheme));
}

} // namespace vintrel
