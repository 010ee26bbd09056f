/*
 * Lays out one settings row: a title, an optional wrapping subtitle and a trailing control pinned
 * right, and paints a one-pixel separator along the bottom while the divider is on. Whenever the
 * divider shows, the bottom margin grows by its thickness so the line never overlaps the texts;
 * setShowDivider changes margins and painting together.
 */
#include "Design/SettingsKit/PeltoSettingsRow.h"

#include "Design/Controls/DesignText.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"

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
    // With padding {14, 10, 14, 10}, a row with a divider gets a bottom margin of 11 instead of
    // 10.
    if (showDivider)
        margins.setBottom(margins.bottom() + int(dividerThickness));
    line->setContentsMargins(margins);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title =
        new DesignText(title, designFont::system(13, QFont::Medium), DesignText::Tone::primary);
    m_title->setObjectName(QStringLiteral("title"));
    texts->addWidget(m_title);
    if (subtitle) {
        m_subtitle = new DesignText(*subtitle, designFont::system(11), DesignText::Tone::secondary);
        m_subtitle->setObjectName(QStringLiteral("subtitle"));
        m_subtitle->setWraps(true);
        texts->addWidget(m_subtitle);
    }
    line->addLayout(texts, 1);
    line->addSpacing(8); // the least room between the texts and the control
    if (trailing)
        line->addWidget(trailing, 0, Qt::AlignVCenter | Qt::AlignRight);
}

void PeltoSettingsRow::setShowDivider(bool show)
{
    // An unchanged value returns early, skipping a needless margin reset and repaint.
    if (show == m_showDivider)
        return;
    m_showDivider = show;
    QMargins margins = padding;
    if (show)
        margins.setBottom(margins.bottom() + int(dividerThickness));
    layout()->setContentsMargins(margins);
    update();
}

QString PeltoSettingsRow::title() const
{
    return m_title->text();
}

void PeltoSettingsRow::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PeltoSettingsRow::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

void PeltoSettingsRow::setSubtitle(const QString &subtitle)
{
    // A row made without a subtitle has no label for one, so this call does nothing there.
    if (m_subtitle)
        m_subtitle->setText(subtitle);
}

void PeltoSettingsRow::paintEvent(QPaintEvent *)
{
    if (!m_showDivider)
        return;
    QPainter painter(this);
    // The divider starts dividerInset (14) pixels in, under the text, and runs to the right edge:
    // a 300-wide row gets a line from x 14 to 300 on its last pixel row.
    painter.fillRect(
        QRectF(dividerInset, height() - dividerThickness, width() - dividerInset, dividerThickness),
        DesignColors::separator(designContext::scheme(this)));
}

} // namespace vintrel
