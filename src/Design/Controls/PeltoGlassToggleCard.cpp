/*
 * Lays out a glass card with an icon well, a wrapping title and detail, and a switch. The switch
 * alone holds the on/off state, and isOn() and setOn() read and write it directly.
 */
#include "Design/Controls/PeltoGlassToggleCard.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoIconWell.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Design/Tokens/DesignFont.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vintrel {

PeltoGlassToggleCard::PeltoGlassToggleCard(const QString &title, const QString &detail,
                                           const QString &systemImage, bool isOn, QWidget *parent)
    : PeltoGlassSurface(PeltoGlassMetrics::cardRadius, false, parent), m_switch(new PeltoSwitch)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    // The icon is centred vertically against the text column, not top-aligned as on the permission
    // card.
    row->addWidget(new PeltoIconWell(systemImage), 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // The title wraps too, so a narrow card (a popover's) grows taller instead of wider.
    auto *titleText =
        new DesignText(title, designFont::system(15, QFont::DemiBold), DesignText::Tone::primary);
    titleText->setWraps(true);
    texts->addWidget(titleText);
    auto *detailText = new DesignText(detail, designFont::system(13), DesignText::Tone::secondary);
    detailText->setWraps(true);
    detailText->setLineSpacing(2);
    texts->addWidget(detailText);
    row->addLayout(texts, 1);
    row->addSpacing(12);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    m_switch->setChecked(isOn);
    // The card's title names the switch for accessibility.
    m_switch->setAccessibleName(title);
    // QAbstractButton::clicked carries the new checked state and fires on clicks, not on
    // setChecked(), so setOn() emits nothing.
    connect(m_switch, &QAbstractButton::clicked, this, &PeltoGlassToggleCard::toggled);
}

bool PeltoGlassToggleCard::isOn() const
{
    return m_switch->isChecked();
}

void PeltoGlassToggleCard::setOn(bool on)
{
    m_switch->setChecked(on);
}

} // namespace vintrel
