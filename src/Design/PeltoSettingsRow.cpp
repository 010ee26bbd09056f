/*
 * Lays out one settings row: a column holding a title and an optional wrapping subtitle, then an
 * optional trailing control aligned to the right. If the row shows a divider, it paints a
 * separator line across its bottom, starting dividerInset from the left and running to the right
 * edge. The bottom margin grows by the divider's thickness so that no content overlaps the line.
 */
#include "Design/PeltoSettingsRow.h"

#include "Design/DesignColors.h"
#include "Design/DesignContext.h"
#include "Design/DesignFont.h"
#include "Design/DesignText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace vintrel {

namespace {

constexpr qreal dividerThickness = 1;

} // namespace

PeltoSettingsRow::PeltoSettingsRow(const QString &title, std::optional<QString> subtitle,
                                   bool showDivider, QWidget *trailing, QWidget *parent)
    : QWidget(parent), m_trailing(trailing), m_showDivider(showDivider)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *line = new QHBoxLayout(this);
    QMargins margins = padding;
    if (showDivider)
        margins.setBottom(margins.bottom() + int(dividerThickness));
    line->setContentsMargins(margins);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(
        new DesignText(title, DesignFont::system(13, QFont::Medium), DesignText::Tone::Primary));
    if (subtitle) {
        auto *text = new DesignText(*subtitle, DesignFont::system(11), DesignText::Tone::Secondary);
        text->setWraps(true);
        texts->addWidget(text);
    }
    // A stretch of 1 lets the text column take the spare width, which pushes the trailing control
    // to the right edge.
    line->addLayout(texts, 1);
    line->addSpacing(8); // the least room between the texts and the control
    if (trailing)
        line->addWidget(trailing, 0, Qt::AlignVCenter | Qt::AlignRight);
}

void PeltoSettingsRow::paintEvent(QPaintEvent *)
{
    // Rows without a divider paint nothing, and their translucent background shows what lies
    // behind them.
    if (!m_showDivider)
        return;
    QPainter painter(this);
    // The divider runs from dividerInset to the right edge, level with the left padding of the
    // text.
    painter.fillRect(
        QRectF(dividerInset, height() - dividerThickness, width() - dividerInset, dividerThickness),
        DesignColors::separator(DesignContext::scheme(this)));
}

} // namespace vintrel
