#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QColor>
#include <QPalette>

namespace vintrel {

// The toolkit colours the components are drawn with: text colours of both schemes, the
// system orange and grey, and the translucent fills that stand in for blurred materials.
class DesignColors {
public:
    DesignColors() = delete;

    enum class Material { ultraThin, thin };

    static QColor withOpacity(QColor color, qreal opacity);
    static QColor white(qreal opacity = 1) { return withOpacity(Qt::white, opacity); }
    static QColor black(qreal opacity = 1) { return withOpacity(Qt::black, opacity); }
    static QColor primary(ColorScheme scheme, qreal opacity = 1);
    static QColor secondary(ColorScheme scheme, qreal opacity = 1);
    static QColor tertiary(ColorScheme scheme, qreal opacity = 1);
    static QColor orange(ColorScheme scheme);
    static QColor grey(qreal opacity = 1);
    static QColor material(Material material, ColorScheme scheme);
    // The material of a see-through window's own surface, over whatever other windows lie
    // behind it. No compositor here blurs what is behind a window, so it is nearly opaque:
    // text behind it cannot be read through it, only a hint of the desktop's colour shows.
    static QColor windowMaterial(Material material, ColorScheme scheme);
    // The opaque background of a window in the scheme, under a material that has nothing
    // else to lie on.
    static QColor windowBackground(ColorScheme scheme);
    static QColor separator(ColorScheme scheme);
    // `base` with the colours of the toolkit's own controls (labels, fields, pop-up menus,
    // check boxes, buttons) in the scheme, so they match the design components beside them
    // when the desktop's scheme and Qt's palette differ. The highlight (the accent) is kept.
    static QPalette palette(ColorScheme scheme, const QPalette &base);
    // `top` laid over the opaque `bottom`: the opaque colour a painter leaves.
    static QColor over(const QColor &top, const QColor &bottom);
    // `from` moved `fraction` of the way to `to`, alpha included.
    static QColor mix(const QColor &from, const QColor &to, qreal fraction);
};

} // namespace vintrel
