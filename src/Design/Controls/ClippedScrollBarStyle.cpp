/*
 * Wraps a new instance of the application's current style and draws scroll bars with the painter
 * clipped to each bar's rectangle. applyTo makes one instance per scroll area, parented to that
 * area, and shares it between the area's two bars.
 */
#include "Design/Controls/ClippedScrollBarStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionComplex>

namespace vintrel {

ClippedScrollBarStyle::ClippedScrollBarStyle(QObject *owner)
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(owner);
}

void ClippedScrollBarStyle::applyTo(QAbstractScrollArea &area)
{
    auto *style = new ClippedScrollBarStyle(&area);
    area.horizontalScrollBar()->setStyle(style);
    area.verticalScrollBar()->setStyle(style);
}

void ClippedScrollBarStyle::drawComplexControl(ComplexControl control,
                                               const QStyleOptionComplex *option, QPainter *painter,
                                               const QWidget *widget) const
{
    // Other controls, and painters that already clip, are drawn unchanged, so a clip set by the
    // caller is never replaced by the bar's rectangle.
    if (control != CC_ScrollBar || painter->hasClipping()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    painter->setClipRect(option->rect);
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    painter->restore();
}

} // namespace vintrel
