#pragma once

#include "Design/Surfaces/PeltoGlassSurface.h"

namespace vintrel {

// The translucent surface behind the translate panel and the translation bubble: the design
// system's glass, rounded to the window's own corners.
class VisualEffectBackground : public PeltoGlassSurface {
public:
    explicit VisualEffectBackground(qreal cornerRadius, QWidget *parent = nullptr)
        : PeltoGlassSurface(cornerRadius, false, parent)
    {
    }
};

} // namespace vintrel
