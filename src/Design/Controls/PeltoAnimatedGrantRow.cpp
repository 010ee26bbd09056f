/*
 * Lays out a compact grant mark, a green "Access granted" label and, when a callback is given, a
 * compact guide button, all in one row. An AnimatedValue holds the texts' opacity; its change
 * callback runs applyOpacity, which pushes the value to the label and the button. The first show
 * starts the fade from 0 to 1 after labelDelay.
 */
#include "Design/Controls/PeltoAnimatedGrantRow.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoAnimatedGrantMark.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSuccessGreen.h"

#include <QHBoxLayout>

namespace vintrel {

PeltoAnimatedGrantRow::PeltoAnimatedGrantRow(std::function<void()> showGuide, QWidget *parent)
    : QWidget(parent), m_mark(new PeltoAnimatedGrantMark(PeltoAnimatedGrantMark::Size::compact)),
      m_label(new DesignText(tr("Access granted"), designFont::system(13, QFont::DemiBold),
                             DesignText::Tone::custom)),
      m_labelOpacity(new AnimatedValue(0, this, [this] { applyOpacity(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_label->setCustomColor([](const QWidget *label) {
        // The green is looked up from the label's own scheme each time the label resolves its
        // colour.
        return PeltoSuccessGreen::color(designContext::scheme(label));
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_mark, 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    if (showGuide) {
        m_guide = PeltoButton::make<PeltoCompactButtonStyle>(tr("Show guide…"));
        connect(m_guide, &QAbstractButton::clicked, this, [showGuide] { showGuide(); });
        layout->addWidget(m_guide, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
    // Applied once here so the texts start invisible before any show.
    applyOpacity();
}

qreal PeltoAnimatedGrantRow::labelOpacity() const
{
    return m_labelOpacity->value();
}

void PeltoAnimatedGrantRow::finishEntrance()
{
    m_appeared = true;
    m_labelOpacity->jumpTo(1);
}

void PeltoAnimatedGrantRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // m_appeared makes the fade run only once. finishEntrance sets it too, so a row shown after
    // that call is never faded.
    if (m_appeared)
        return;
    m_appeared = true;
    m_labelOpacity->animateTo(1, PeltoAnimation::easeOut(labelFade), labelDelay);
}

void PeltoAnimatedGrantRow::applyOpacity()
{
    const qreal opacity = m_labelOpacity->value();
    m_label->setOpacity(opacity);
    if (m_guide)
        m_guide->setContentOpacity(opacity);
}

} // namespace vintrel
