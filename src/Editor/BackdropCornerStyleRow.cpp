/*
 * Offers one tile per FrameCornerStyle, laid out in a row in allCases order with equal stretch.
 * The row stores no selection: each tile calls the selected callback while painting to decide
 * whether it shows as chosen, and a click passes the tile's style to choose. After the selection
 * changes, the owner calls refresh(), which repaints every tile so the new choice shows. tile()
 * finds a tile by caseIndex, which works as long as that index follows allCases order.
 */
#include "Editor/BackdropCornerStyleRow.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Foundation/EnumTable.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

namespace vintrel {

namespace {

class CornerTile : public QAbstractButton {
public:
    CornerTile(FrameCornerStyle style, std::function<FrameCornerStyle()> selected)
        : m_style(style), m_selected(std::move(selected))
    {
        // The style's label serves as the object name, the tooltip and the accessible name.
        setObjectName(enumLabel(style));
        setToolTip(enumLabel(style));
        setAccessibleName(enumLabel(style));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(32);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return QSize(40, 32); }
    QSize minimumSizeHint() const override { return QSize(24, 32); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The callback is asked on every paint, so the highlight follows its current answer rather
        // than a stored flag.
        const bool selected = m_selected() == m_style;
        const ColorScheme scheme = designContext::scheme(this);
        const QColor accent = designContext::accent(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        // A chosen tile is tinted with the accent at 0.16 and gets a thin accent edge at 0.35.
        // Other tiles get the faint primary fill.
        painter.fillPath(continuousCorners::roundedRect(bounds, 8),
                         selected ? DesignColors::withOpacity(accent, 0.16)
                                  : DesignColors::primary(scheme, 0.05));
        if (selected)
            continuousCorners::strokeInside(painter, bounds, 8, 0.5,
                                            DesignColors::withOpacity(accent, 0.35));
        const qreal side = 15;
        // A 15-unit symbol centred on the tile, dimmed to 0.6 opacity while the button is held
        // down.
        peltoSymbols::paint(
            painter, enumSymbol(m_style),
            QRectF(bounds.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
            DesignColors::primary(scheme, isDown() ? 0.6 : 1));
    }

private:
    const FrameCornerStyle m_style;
    std::function<FrameCornerStyle()> m_selected;
};

} // namespace

BackdropCornerStyleRow::BackdropCornerStyleRow(std::function<FrameCornerStyle()> selected,
                                               std::function<void(FrameCornerStyle)> choose,
                                               QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (const FrameCornerStyle style : allCases<FrameCornerStyle>()) {
        // Each tile gets its own copy of selected. The click lambda copies choose and the style by
        // value.
        auto *tile = new CornerTile(style, selected);
        connect(tile, &QAbstractButton::clicked, this, [choose, style] { choose(style); });
        m_tiles.push_back(tile);
        row->addWidget(tile, 1);
    }
}

void BackdropCornerStyleRow::refresh()
{
    for (QAbstractButton *tile : m_tiles)
        tile->update();
}

QAbstractButton *BackdropCornerStyleRow::tile(FrameCornerStyle style) const
{
    // Indexes m_tiles by the style's case index, which matches the order the tiles were pushed in
    // the constructor loop.
    return m_tiles[caseIndex(style)];
}

} // namespace vintrel
