#include "MenuBar/MenuPanelSurface.h"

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

void MenuPanelSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = designContext::scheme(this);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(),
                        cornerRadius());
    painter.fillPath(card, base(scheme));
    painter.fillPath(card, DesignColors::material(DesignColors::Material::thin, scheme));
    painter.setPen(DesignColors::separator(scheme));
    painter.drawPath(card);
}

} // namespace vintrel
