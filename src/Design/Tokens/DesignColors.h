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
    // when the desktop's scheme and Qt's palette differ. The highlight (the accent) keeps its
    // hue; its lightness is the nearest at which its text reaches 4.5:1 on it.
    static QPalette palette(ColorScheme scheme, const QPalette &base);
    // Tints as text. Small text of the scheme reaches 4.5:1 on what it is drawn on: a tint keeps
    // its hue and saturation, and its lightness moves as far as that takes.
    //
    // The contrast ratio of two opaque colours as the web's accessibility guidelines define
    // it: 1 (none) to 21 (black on white).
    static double contrast(const QColor &a, const QColor &b);
    // `color` (opaque) moved in lightness, as little as it takes, to reach `ratio`:1 against the
    // opaque `surface`: darker on a light surface, lighter on a dark one.
    static QColor readableOn(const QColor &color, const QColor &surface, double ratio = 4.5);
    // `tint` (opaque) moved in lightness as readableOn() does, for a mark that is no text: a
    // glyph or an edge that tells a control or its state from `surface` reaches 3:1.
    static QColor markOn(const QColor &tint, const QColor &surface);
    // The surface tinted text is held against in the scheme: the darkest a light surface under
    // such text gets, the lightest a dark one does (cards, capsules and the tint's own wash over
    // the window's background).
    static QColor textSurface(ColorScheme scheme);
    // `tint` (the accent, a status colour) as the colour of text and its symbols in the scheme.
    static QColor textTint(const QColor &tint, ColorScheme scheme);
    // `accent` as the fill under white text, where the fill lets a little of a white window
    // through.
    static QColor accentFill(const QColor &accent);
    // The error and failure red as text.
    static QColor red(ColorScheme scheme);
    // `top` laid over the opaque `bottom`: the opaque colour a painter leaves.
    static QColor over(const QColor &top, const QColor &bottom);
    // `from` moved `fraction` of the way to `to`, alpha included.
    static QColor mix(const QColor &from, const QColor &to, qreal fraction);
};

} // namespace vintrel
