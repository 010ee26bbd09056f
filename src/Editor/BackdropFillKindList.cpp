/*
 * Builds the fill-kind list as one FillKindRow button per FrameFillKind case, in the enum table's
 * order, stacked in a column with a Divider between neighbours, on a faint rounded plate. Rows
 * hold no selection of their own. Each calls the shared `selected` function whenever it paints, so
 * after the style changes refresh() only has to repaint them. A press calls `choose` with the
 * row's kind, even when that kind is already selected. row() depends on m_rows holding each case's
 * row at that case's position.
 */
#include "Editor/BackdropFillKindList.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Foundation/EnumTable.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

// A hairline inset 12 points from the leading edge.
class Divider : public QWidget {
public:
    Divider()
    {
        // The object name is how dividerCount() finds the dividers among the list's descendants.
        setObjectName(QStringLiteral("divider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Starts 12 points in and runs to the right edge, so a 320-point-wide divider covers x =
        // 12 to 320.
        painter.fillRect(QRectF(12, 0, width() - 12, 1),
                         DesignColors::separator(designContext::scheme(this)));
    }
};

// A pressable row for one kind. It asks m_selected at each paint instead of keeping a flag, so it
// is current as long as it is repainted.
class FillKindRow : public QAbstractButton {
public:
    FillKindRow(FrameFillKind kind, std::function<FrameFillKind()> selected)
        : m_kind(kind), m_selected(std::move(selected))
    {
        setText(enumLabel(kind));
        // The object name and the accessible name both follow the kind's label, so a row can be
        // found by its label.
        setObjectName(text());
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // Measured in the weight the row uses while selected. The width is 24 points on each side
        // of the label. The height is one line plus 18, which matches the 9-point top and bottom
        // insets in paintEvent. For example, a 60-point label with a 16-point line gives 108 × 34.
        const QFontMetrics metrics(designFont::system(13, QFont::DemiBold));
        return QSize(24 + metrics.horizontalAdvance(text()) + 24, metrics.height() + 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The selection is asked for fresh on every paint, never cached.
        const bool selected = m_selected() == m_kind;
        const ColorScheme scheme = designContext::scheme(this);
        const QColor accent = designContext::accent(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (selected)
            painter.fillPath(continuousCorners::roundedRect(QRectF(rect()), 8),
                             DesignColors::withOpacity(accent, 0.12));
        const QRectF inner = QRectF(rect()).adjusted(12, 9, -12, -9);
        painter.setFont(designFont::system(13, selected ? QFont::DemiBold : QFont::Medium));
        // The label dims to 70% opacity while the row is held down.
        painter.setPen(DesignColors::primary(scheme, isDown() ? 0.7 : 1));
        painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
        if (selected) {
            // The tick alone tells the chosen kind, so it stands out by 3:1 from the tinted row
            // on the darkest card a light panel shows, the lightest a dark one does.
            const qreal side = 13;
            // The 13-point tick sits at the right end of the inset area, centred vertically on the
            // label.
            peltoSymbols::paint(
                painter, QStringLiteral("checkmark"),
                QRectF(inner.right() - side, inner.center().y() - side / 2, side, side),
                DesignColors::markOn(accent, DesignColors::textSurface(scheme)));
        }
    }

private:
    const FrameFillKind m_kind;
    std::function<FrameFillKind()> m_selected;
};

} // namespace

BackdropFillKindList::BackdropFillKindList(std::function<FrameFillKind()> selected,
                                           std::function<void(FrameFillKind)> choose,
                                           QWidget *parent)
    : QWidget(parent), m_selected(std::move(selected))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);
    // The rows are pushed in table order, and row() later indexes m_rows by the same case
    // position.
    const auto &cases = EnumTable<FrameFillKind>::cases;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const FrameFillKind kind = cases[i].value;
        auto *row = new FillKindRow(kind, m_selected);
        // `kind` is captured by value, so each row's lambda reports its own kind and not the last
        // one in the loop.
        connect(row, &QAbstractButton::clicked, this, [choose, kind] { choose(kind); });
        m_rows.push_back(row);
        column->addWidget(row);
        // Dividers go only between rows, so n kinds give n − 1 dividers.
        if (i + 1 < cases.size())
            column->addWidget(new Divider);
    }
}

void BackdropFillKindList::refresh()
{
    for (QAbstractButton *row : m_rows)
        row->update();
}

QAbstractButton *BackdropFillKindList::row(FrameFillKind kind) const
{
    // Relies on caseIndex returning the position at which the constructor pushed this kind's row.
    return m_rows[caseIndex(kind)];
}

int BackdropFillKindList::dividerCount() const
{
    // findChildren searches all descendants, so this counts every widget named "divider" under the
    // list.
    return int(findChildren<QWidget *>(QStringLiteral("divider")).size());
}

void BackdropFillKindList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousCorners::roundedRect(QRectF(rect()), 12),
                     DesignColors::primary(designContext::scheme(this), 0.04));
}

} // namespace vintrel
