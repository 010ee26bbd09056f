#pragma once

#include <QPainterPath>
#include <QWidget>

namespace vintrel {

// The glyph of the model family beside the model's name: vector path data in a 24 × 24 box,
// filled with a violet gradient from the leading to the trailing edge (even-odd rule). It
// draws as the largest square that fits its rectangle; the caller gives it its size.
class QwenMark : public QWidget {
public:
    explicit QwenMark(QWidget *parent = nullptr);

    // The glyph's own path data.
    static const QString &pathData();
    // The glyph stretched to `rect` on each axis.
    static QPainterPath path(const QRectF &rect);

    QSize sizeHint() const override { return {22, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vintrel
