#pragma once

#include <QProxyStyle>

class QAbstractScrollArea;

namespace vintrel {

// The application's style, drawing scroll bars with the painter clipped to the bar; they look
// exactly as the style's own. Without a clip the toolkit strokes a line pixel by pixel and
// hands each batch of pixels to its thread pool, so a bar as long as a window costs
// milliseconds a paint. (A tall bar cannot be painted in slices instead: the style sets clips
// of its own.)
class ClippedScrollBarStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit ClippedScrollBarStyle(QObject *owner);

    // Gives both scroll bars of `area` one such style, owned by `area`.
    static void applyTo(QAbstractScrollArea &area);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
};

} // namespace vintrel
