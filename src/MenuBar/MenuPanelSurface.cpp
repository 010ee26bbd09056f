#include "MenuBar/MenuPanelSurface.h"

#include "Design/Surfaces/OpaqueBacking.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"

#include <QPainter>
#include <QPainterPath>

namespace vintrel {

namespace {

// The base under the panel's material. It follows the scheme, not the widget palette: the
// desktop may ask for dark while Qt's own palette stays light, and the rows are drawn for the
// scheme.
QColor base(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor(36, 37, 42) : QColor(246, 246, 248);
}

} // namespace

MenuPanelSurface::MenuPanelSurface(Qt::WindowFlags flags, QWidget *parent) : QWidget(parent, flags)
{
    setAttribute(Qt::WA_TranslucentBackground, flags.testFlag(Qt::Popup));
}

qreal MenuPanelSurface::cornerRadius() const
{
    return testAttribute(Qt::WA_TranslucentBackground) ? 10 : 0;
}

QPainterPath MenuPanelSurface::card() const
{
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(),
                        cornerRadius());
    return card;
}

void MenuPanelSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    const QPainterPath shape = card();
    // A window cut to the card has no see-through pixels at all, not even along its edge.
    if (opaqueBacking::needed(this))
        painter.fillRect(rect(), base(scheme));
    painter.fillPath(shape, base(scheme));
    painter.fillPath(shape, DesignColors::material(DesignColors::Material::thin, scheme));
    painter.setPen(DesignColors::separator(scheme));
    painter.drawPath(shape);
}

void MenuPanelSurface::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitShape();
}

void MenuPanelSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitShape();
}

void MenuPanelSurface::fitShape()
{
    // Without a compositor the see-through corners would show black.
    opaqueBacking::fitRoundedShape(this, cornerRadius());
}

} // namespace vintrel
