#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QColor>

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
    // The opaque background of a window in the scheme, under a material that has nothing
    // else to lie on.
    static QColor windowBackground(ColorScheme scheme);
    static QColor separator(ColorScheme scheme);
    // `from` moved `fraction` of the way to `to`, alpha included.
    static QColor mix(const QColor &from, const QColor &to, qreal fraction);
};

} // namespace vintrel
