/*
 * Builds a glass permission card whose state switches between an allow button and a granted row.
 * One AnimatedValue drives the change: its value sets the fade of whichever control is shown and
 * the strength of a green edge, which a ForegroundLayer draws above the children. setGranted()
 * flips the state and then animates or jumps that value. applyTransition() applies visibility and
 * opacities and runs on every animation step.
 */
#include "Design/Controls/PeltoGlassPermissionCard.h"

#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoAnimatedGrantRow.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoIconWell.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Surfaces/ForegroundLayer.h"
#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSuccessGreen.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vintrel {

PeltoGlassPermissionCard::PeltoGlassPermissionCard(const QString &title, const QString &detail,
                                                   const QString &systemImage, bool granted,
                                                   std::function<void()> action, QWidget *parent)
    : PeltoGlassSurface(PeltoGlassMetrics::cardRadius, false, parent), m_granted(granted),
      m_detail(new DesignText(detail, designFont::system(13), DesignText::Tone::secondary)),
      m_allow(action ? PeltoButton::make<PeltoPrimaryButtonStyle>(tr("Allow permissions"))
                     : nullptr),
      m_row(new PeltoAnimatedGrantRow(action)),
      m_transition(new AnimatedValue(granted ? 1 : 0, this, [this] { applyTransition(); }))
{
    // The lambda captures its own copy of the action, so the constructor argument need not outlive
    // the card.
    if (m_allow)
        connect(m_allow, &QAbstractButton::clicked, this, [action] { action(); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addWidget(new PeltoIconWell(systemImage), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(
        new DesignText(title, designFont::system(15, QFont::DemiBold), DesignText::Tone::primary));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_detail->setWraps(true);
    m_detail->setLineSpacing(2);
    column->addWidget(m_detail);
    column->addSpacing(2);
    if (m_allow)
        column->addWidget(m_allow, 0, Qt::AlignLeft);
    column->addWidget(m_row);
    row->addLayout(column, 1);

    // The green edge lies over the whole card, children included.
    new ForegroundLayer(this, [this](QPainter &painter, const QRectF &bounds) {
        const qreal strength = edgeStrength();
        if (strength <= 0)
            return;
        continuousCorners::strokeInside(
            painter, bounds, PeltoGlassMetrics::cardRadius, 1,
            DesignColors::withOpacity(PeltoSuccessGreen::color(designContext::scheme(this)),
                                      0.2 * strength));
    });
    // The opacity effects must exist before applyTransition(), which casts and sets them without a
    // null check.
    if (m_allow)
        m_allow->setGraphicsEffect(new QGraphicsOpacityEffect);
    m_row->setGraphicsEffect(new QGraphicsOpacityEffect);
    applyTransition();
}

QString PeltoGlassPermissionCard::detail() const
{
    return m_detail->text();
}

void PeltoGlassPermissionCard::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}

qreal PeltoGlassPermissionCard::edgeStrength() const
{
    // The value is clamped so the opacities and the edge alpha stay within 0 to 1 whatever the
    // animation yields.
    return std::clamp(m_transition->value(), 0.0, 1.0);
}

void PeltoGlassPermissionCard::setGranted(bool granted)
{
    // Setting the same value again leaves a running fade alone.
    if (granted == m_granted)
        return;
    m_granted = granted;
    // The outgoing control leaves at once; the incoming one and the edge fade in.
    if (isVisible())
        m_transition->animateTo(granted ? 1 : 0, PeltoAnimation::easeOut(transitionSeconds));
    else
        m_transition->jumpTo(granted ? 1 : 0);
    applyTransition();
}

void PeltoGlassPermissionCard::applyTransition()
{
    const qreal t = edgeStrength();
    if (m_allow) {
        // Visibility follows m_granted at once while opacity follows t: on granting, the button
        // hides and the row appears at opacity t, which rises from 0 to 1.
        m_allow->setVisible(!m_granted);
        static_cast<QGraphicsOpacityEffect *>(m_allow->graphicsEffect())->setOpacity(1 - t);
    }
    m_row->setVisible(m_granted);
    static_cast<QGraphicsOpacityEffect *>(m_row->graphicsEffect())->setOpacity(t);
    update();
    // The edge is painted by separate child layers, so they need their own repaint at each step.
    for (QWidget *child : findChildren<ForegroundLayer *>(Qt::FindDirectChildrenOnly))
        child->update();
}

} // namespace vintrel
