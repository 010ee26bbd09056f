/*
 * Paints the face of a chrome pull-down menu: a fixed-size glass chip holding an optional symbol
 * and an optional title, centred together. contentSize() measures that pair and feeds both
 * sizeHint() and paintEvent(), so the laid-out size and the drawn position agree. The setters
 * change what it measures, so they refresh the geometry as well as the paint.
 */
#include "Design/Controls/PeltoChromeMenuLabel.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Design/Tokens/TabularDigits.h"

#include <QPainter>

#include <cmath>

namespace vintrel {

PeltoChromeMenuLabel::PeltoChromeMenuLabel(std::optional<QString> systemImage,
                                           std::optional<QString> title, QWidget *parent)
    : QWidget(parent), m_systemImage(std::move(systemImage)), m_title(std::move(title))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(designFont::system(11, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PeltoChromeMenuLabel::setSystemImage(std::optional<QString> name)
{
    m_systemImage = std::move(name);
    // The size hint depends on the symbol, so the layout must ask for it again.
    updateGeometry();
    update();
}

void PeltoChromeMenuLabel::setTitle(std::optional<QString> title)
{
    m_title = std::move(title);
    updateGeometry();
    update();
}

QSizeF PeltoChromeMenuLabel::contentSize() const
{
    qreal width = 0;
    qreal height = 0;
    if (m_systemImage) {
        width += symbolSide;
        height = symbolSide;
    }
    if (m_title) {
        const QFontMetricsF metrics(font());
        // The 3-point gap appears only when a symbol precedes the title, and the width comes from
        // tabularDigits so that it matches what is drawn.
        width += (m_systemImage ? spacing : 0) + tabularDigits::width(font(), *m_title);
        height = std::max(height, metrics.height());
    }
    return {width, height};
}

QSize PeltoChromeMenuLabel::sizeHint() const
{
    const QSizeF content = contentSize();
    const qreal width = std::max<qreal>(minimumContent.width(), content.width());
    const qreal height = std::max<qreal>(minimumContent.height(), content.height());
    // Only the width gets side padding; the height is the content's, but at least 26. A symbol
    // alone measures 13 x 13, grows to 36 x 26 and ends as 48 x 26.
    return QSize(int(std::ceil(width)) + 2 * sidePadding, int(std::ceil(height)));
}

void PeltoChromeMenuLabel::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const bool dark = scheme == ColorScheme::dark;
    const QRectF bounds(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousCorners::roundedRect(bounds, cornerRadius);
    // In the light scheme a white chip with a white edge vanishes on the bar: it is whiter
    // than the shaded bar and edged in a faint dark line instead.
    painter.fillPath(shape, DesignColors::white(dark ? 0.05 : 0.85));
    painter.fillPath(shape, DesignColors::material(DesignColors::Material::ultraThin, scheme));
    continuousCorners::strokeInside(painter, bounds, cornerRadius, dark ? 0.5 : 1.0,
                                    dark ? DesignColors::white(0.10) : DesignColors::black(0.11));

    const QColor ink = DesignColors::primary(scheme, 0.85);
    const QSizeF content = contentSize();
    // Content narrower than the chip starts left of centre by half its width, so symbol and title
    // stay centred as a group even when the 36-point minimum widens the chip.
    qreal x = bounds.center().x() - content.width() / 2;
    if (m_systemImage) {
        peltoSymbols::paint(
            painter, *m_systemImage,
            QRectF(x, bounds.center().y() - symbolSide / 2.0, symbolSide, symbolSide), ink);
        x += symbolSide + spacing;
    }
    if (m_title) {
        painter.setFont(font());
        painter.setPen(ink);
        // The menus' numbers change in place: their digits keep one width.
        tabularDigits::draw(painter, QRectF(x, 0, bounds.right() - x, bounds.height()),
                            Qt::AlignLeft, *m_title);
    }
}

} // namespace vintrel
