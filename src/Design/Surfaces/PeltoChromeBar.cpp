#include "Design/Surfaces/PeltoChromeBar.h"

#include "Design/Surfaces/ForegroundLayer.h"
#include "Design/Surfaces/OpaqueBacking.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QLinearGradient>
#include <QPainter>

namespace vintrel {

PeltoChromeBar::PeltoChromeBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    new ForegroundLayer(this, [this](QPainter &painter, const QRectF &bounds) {
        const bool dark = designContext::scheme(this) == ColorScheme::dark;
        const QRectF hairline(bounds.left(), bounds.bottom() - 0.5, bounds.width(), 0.5);
        QLinearGradient gradient(hairline.topLeft(), hairline.topRight());
        // A white line vanishes on a light window: the light scheme draws it in black.
        gradient.setColorAt(0, dark ? DesignColors::white(0.10) : DesignColors::black(0.14));
        gradient.setColorAt(1, dark ? DesignColors::white(0.03) : DesignColors::black(0.05));
        painter.fillRect(hairline, gradient);
    });
}

namespace {

// Without a live blur a white wash on a near-white window leaves no bar to see: the light
// scheme shades the bar a little instead, so its white menu chips stand out on it.
QColor barWash(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? DesignColors::white(0.03) : DesignColors::black(0.035);
}

} // namespace

QColor PeltoChromeBar::fill(ColorScheme scheme)
{
    return DesignColors::over(
        DesignColors::material(DesignColors::Material::ultraThin, scheme),
        DesignColors::over(barWash(scheme), DesignColors::windowBackground(scheme)));
}

void PeltoChromeBar::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    QPainter painter(this);
    if (opaqueBacking::needed(this))
        painter.fillRect(rect(), DesignColors::windowBackground(scheme));
    painter.fillRect(rect(), barWash(scheme));
    painter.fillRect(rect(), DesignColors::material(DesignColors::Material::ultraThin, scheme));
}

} // namespace vintrel
