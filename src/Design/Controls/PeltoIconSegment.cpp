/*
 * Draws a row of fixed-size icon cells on a faint track and lets the user pick one by pressing and
 * releasing on the same cell. Each item has its own AnimatedValue, its emphasis, which colours its
 * pill and symbol. setSelection() jumps these values, while a pick animates them and then emits
 * picked(). The item list is fixed at construction, and so is the widget's size.
 */
#include "Design/Controls/PeltoIconSegment.h"

#include "Design/Controls/PeltoSelectedPill.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/PeltoChromeBar.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Design/Tokens/PeltoSymbols.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vintrel {

PeltoIconSegment::PeltoIconSegment(const QString &label, QList<Item> items, QWidget *parent)
    : QWidget(parent), m_label(label), m_items(std::move(items))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    setAccessibleName(label);
    setToolTip(label);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_emphasis.append(new AnimatedValue(0, this, [this] { update(); }));
}

QSize PeltoIconSegment::sizeHint() const
{
    const int n = int(m_items.size());
    const int row = n == 0 ? 0 : n * itemWidth + (n - 1) * spacing;
    // With three items, 3 x 28 + 2 x 2 = 88, plus 2 of padding on each side gives 92 wide, and 22
    // + 4 = 26 high; with no items the size is 4 x 4.
    return QSize(row + 2 * padding, (n == 0 ? 0 : itemHeight) + 2 * padding);
}

QRect PeltoIconSegment::itemRect(int index) const
{
    // Cells step by 30 points, so index 2 starts at x = 2 + 2 x 30 = 62. Points in the 2-point
    // gaps match no cell.
    return QRect(padding + index * (itemWidth + spacing), padding, itemWidth, itemHeight);
}

int PeltoIconSegment::itemAt(const QPoint &pos) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (itemRect(i).contains(pos))
            return i;
    }
    return -1;
}

int PeltoIconSegment::indexOf(const QVariant &value) const
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const Item &item) { return item.value == value; });
    // The first equal value wins; with distinct values, as required, it is the only match.
    return found == m_items.cend() ? -1 : int(found - m_items.cbegin());
}

qreal PeltoIconSegment::emphasis(int index) const
{
    return index >= 0 && index < m_emphasis.size()
               ? std::clamp(m_emphasis[index]->value(), 0.0, 1.0)
               : 0.0;
}

void PeltoIconSegment::setSelection(const QVariant &value)
{
    // The value is kept even when it matches no item, in which case every emphasis drops to 0.
    m_selection = value;
    const int selected = indexOf(value);
    for (int i = 0; i < m_emphasis.size(); ++i)
        m_emphasis[i]->jumpTo(i == selected ? 1 : 0);
    update();
}

void PeltoIconSegment::pick(int index)
{
    // The curve depends on the reduce-motion setting.
    const PeltoAnimation curve = PeltoMotion::selection(designContext::reduceMotion());
    m_selection = m_items[index].value;
    for (int i = 0; i < m_emphasis.size(); ++i)
        m_emphasis[i]->animateTo(i == index ? 1 : 0, curve);
    emit picked(m_selection);
}

void PeltoIconSegment::mousePressEvent(QMouseEvent *event)
{
    // Only a left press records a cell; any other button clears it, so its release picks nothing.
    m_pressed = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : -1;
}

void PeltoIconSegment::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = itemAt(event->position().toPoint());
    // Releasing over a different cell, or over a gap, cancels the pick.
    if (event->button() == Qt::LeftButton && index >= 0 && index == m_pressed)
        pick(index);
    m_pressed = -1;
}

void PeltoIconSegment::paintEvent(QPaintEvent *)
{
    const ColorScheme scheme = designContext::scheme(this);
    const QColor accent = designContext::accent(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor track =
        scheme == ColorScheme::dark ? DesignColors::white(0.04) : DesignColors::black(0.04);
    painter.fillPath(continuousCorners::roundedRect(QRectF(rect()), 8), track);
    // The segments stand on the editor's bars.
    const QColor mark = PeltoSelectedPill::markOn(
        DesignColors::over(track, PeltoChromeBar::fill(scheme)), scheme, accent);
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF cell(itemRect(i));
        const qreal on = emphasis(i);
        if (on > 0)
            PeltoSelectedPill::paint(painter, cell, 6, scheme, accent, on);
        const QColor color = DesignColors::mix(DesignColors::secondary(scheme), mark, on);
        const qreal side = 14;
        const QRectF box(cell.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        const QString plain = m_items[i].symbol;
        const QString filled = peltoSymbols::filledVariant(plain);
        // When an item is fully selected or has no filled variant, only one symbol is drawn: the
        // filled one from emphasis 0.5 up.
        if (on >= 1 || filled == plain) {
            peltoSymbols::paint(painter, on >= 0.5 ? filled : plain, box, color);
        } else {
            // Cross-fade the plain and filled symbols while the selection moves.
            painter.setOpacity(1 - on);
            peltoSymbols::paint(painter, plain, box, color);
            painter.setOpacity(on);
            peltoSymbols::paint(painter, filled, box, color);
            painter.setOpacity(1);
        }
    }
}

} // namespace vintrel
