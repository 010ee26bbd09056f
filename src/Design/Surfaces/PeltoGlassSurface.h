#pragma once

#include "Design/Tokens/ColorScheme.h"
#include "Design/Tokens/PeltoGlassMetrics.h"

#include <QColor>
#include <QWidget>

#include <array>

namespace vintrel {

class SoftShadow;

// A frosted card behind its children: a translucent fill over a wash, a soft shadow below and
// a thin gradient rim stroked inside its edge, in front of the children. It does not pad its
// content; the layout set on it decides that.
class PeltoGlassSurface : public QWidget {
public:
    // The colours of one card, worked out from the scheme, the tint and the accent.
    struct Look {
        QColor fillWash;
        std::array<QColor, 2> strokeColors; // rim gradient, top-leading to bottom-trailing
        QColor shadow;
        static constexpr qreal shadowBlur = 14;
        static constexpr qreal shadowOffsetY = 5;
        static constexpr qreal rimWidth = 0.75;
        static Look of(ColorScheme scheme, bool tinted, const QColor &accent);
    };

    explicit PeltoGlassSurface(qreal cornerRadius = PeltoGlassMetrics::cardRadius,
                               bool tinted = false, QWidget *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    bool isTinted() const { return m_tinted; }
    Look look() const;

    // The backing (wash and material) and the rim, for painters that draw a card themselves.
    static void paintBacking(QPainter &painter, const QRectF &rect, qreal radius, const Look &look,
                             ColorScheme scheme);
    static void paintRim(QPainter &painter, const QRectF &rect, qreal radius, const Look &look);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
    bool m_tinted;
};

} // namespace vintrel
