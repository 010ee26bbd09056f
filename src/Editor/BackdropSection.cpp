/*
 * A collapsible glass card: a DisclosureButton header over a content widget that carries an
 * opacity effect. The header's openChanged signal, or a direct setOpen, runs apply(), which either
 * hides the content or shows it and drives an AnimatedValue from 0 to 1. The value's callback
 * clamps each frame into the effect and switches the effect on only while the content is partly
 * transparent.
 */
#include "Editor/BackdropSection.h"

#include "Design/Tokens/AnimatedValue.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Editor/DisclosureButton.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

#include <algorithm>

namespace vintrel {

BackdropSection::BackdropSection(const QString &title, QWidget *parent)
    : PeltoGlassSurface(16, false, parent),
      m_header(new DisclosureButton(title, 13, 11, PeltoMotion::selection())),
      m_content(new QWidget), m_contentLayout(new QVBoxLayout(m_content)),
      m_fade(new QGraphicsOpacityEffect(m_content)), m_opacity(new AnimatedValue(1, this, [this] {
          // A spring may overshoot; opacity stops at 1.
          const qreal opacity = std::clamp(m_opacity->value(), 0.0, 1.0);
          m_fade->setOpacity(opacity);
          // Fully shown content draws without the effect's offscreen pass.
          m_fade->setEnabled(opacity < 0.999);
      }))
{
    setObjectName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(m_header);
    column->addWidget(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(10);
    // The effect starts off, with the content fully shown and no offscreen pass.
    m_fade->setEnabled(false);
    m_content->setGraphicsEffect(m_fade);
    connect(m_header, &DisclosureButton::openChanged, this, &BackdropSection::apply);
}

bool BackdropSection::isOpen() const
{
    return m_header->isOpen();
}

void BackdropSection::setOpen(bool open)
{
    m_header->setOpen(open);
    apply(open);
}

void BackdropSection::apply(bool open)
{
    // Opacity drops to 0 before hiding, so the next opening starts from transparent.
    if (!open) {
        m_opacity->jumpTo(0);
        m_content->hide();
        return;
    }
    m_content->show();
    // A section not yet on screen, or with reduce motion on, skips the fade, since nobody would
    // see it.
    if (designContext::reduceMotion() || !isVisible()) {
        m_opacity->jumpTo(1);
        return;
    }
    // Each opening restarts from 0, even if an earlier fade was still running.
    m_opacity->jumpTo(0);
    m_opacity->animateTo(1, PeltoMotion::selection());
}

} // namespace vintrel
