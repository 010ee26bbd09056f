/*
 * Builds a settings group as a column: a heading of bold title over a wrapping subtitle, an
 * optional accessory at the heading's top right, and a glass card below. Widgets passed to
 * addContent stack inside the card's zero-margin layout in the order they arrive. The card is made
 * without a parent; the column adopts it when it adds the card.
 */
#include "Design/SettingsKit/PeltoSettingsBlock.h"

#include "Design/Controls/DesignText.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignFont.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vintrel {

PeltoSettingsBlock::PeltoSettingsBlock(const QString &title, const QString &subtitle,
                                       QWidget *accessory, QWidget *parent)
    : QWidget(parent), m_card(new PeltoGlassSurface(16, false)), m_content(new QVBoxLayout(m_card))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(
        new DesignText(title, designFont::system(15, QFont::DemiBold), DesignText::Tone::primary));
    auto *subtitleText =
        new DesignText(subtitle, designFont::system(12), DesignText::Tone::secondary);
    subtitleText->setWraps(true);
    texts->addWidget(subtitleText);
    heading->addLayout(texts, 1);
    heading->addSpacing(8);
    // The accessory gets its own column with a 1-pixel top margin and a stretch beneath, so it
    // stays level with the title rather than centring against a subtitle that wraps to several
    // lines.
    if (accessory) {
        auto *holder = new QVBoxLayout;
        holder->setContentsMargins(0, 1, 0, 0);
        holder->addWidget(accessory);
        holder->addStretch(1);
        heading->addLayout(holder);
    }
    column->addLayout(heading);

    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    column->addWidget(m_card);
}

void PeltoSettingsBlock::addContent(QWidget *widget)
{
    m_content->addWidget(widget);
}

} // namespace vintrel
