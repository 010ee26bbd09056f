#pragma once

#include "Design/Surfaces/PeltoGlassSurface.h"

class QGraphicsOpacityEffect;
class QVBoxLayout;

namespace vintrel {

class AnimatedValue;
class DisclosureButton;

// A collapsible card of the backdrop panel: a header naming the section, whose whole row opens
// and closes it, over the section's content, 10 points apart and 14 inside the card's glass.
// Closing hides the content at once; opening fades it in with the selection motion (at once
// with reduce motion on). Sections start open; the state is the card's own and is never
// stored. GUI thread only.
class BackdropSection : public PeltoGlassSurface {
    Q_OBJECT
public:
    explicit BackdropSection(const QString &title, QWidget *parent = nullptr);

    // Where the section's rows go, top to bottom, 10 points apart.
    QVBoxLayout *content() const { return m_contentLayout; }
    QWidget *contentWidget() const { return m_content; }
    DisclosureButton *header() const { return m_header; }
    bool isOpen() const;
    void setOpen(bool open);

private:
    void apply(bool open);

    DisclosureButton *m_header;
    QWidget *m_content;
    QVBoxLayout *m_contentLayout;
    QGraphicsOpacityEffect *m_fade;
    AnimatedValue *m_opacity;
};

} // namespace vintrel
