#pragma once

#include "Design/Tokens/ColorScheme.h"

#include <QWidget>

namespace vintrel {

// The full-window background of the larger windows: a diagonal gradient with two soft glows.
class PeltoAmbientBackground : public QWidget {
public:
    explicit PeltoAmbientBackground(QWidget *parent = nullptr);

    // Paints the background into `rect` of `painter` for `scheme`; the glows keep their size
    // whatever the rectangle's.
    static void paint(QPainter &painter, const QRectF &rect, ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vintrel
