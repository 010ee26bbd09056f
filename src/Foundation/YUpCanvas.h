#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <memory>

namespace vintrel {

// A bitmap of a given point size and pixel scale, drawn in image points with the origin at
// the bottom-left and y pointing up. Text and images drawn through it come out upright.
class YUpCanvas {
public:
    // Largest bitmap side and area the canvas will allocate; larger requests leave it invalid.
    static constexpr int maxPixelSide = 32768;
    static constexpr qint64 maxPixelArea = qint64(1) << 28;

    YUpCanvas(Size pointSize, double scale, const QColor &fill = Qt::transparent);
    // A canvas that starts as a copy of `background`'s pixels, covering its point size.
    explicit YUpCanvas(const Image &background);
    ~YUpCanvas();
    YUpCanvas(const YUpCanvas &) = delete;
    YUpCanvas &operator=(const YUpCanvas &) = delete;

    // False when the size was not finite, not positive, so small that its pixels per point are
    // not finite, or too large to allocate.
    bool isValid() const { return m_painter != nullptr; }
    Size pointSize() const { return m_pointSize; }
    double scale() const { return m_scale; }

    // The painter in y-up point coordinates. Only valid while isValid().
    QPainter &painter() { return *m_painter; }

    // Runs `draw` in a local y-down frame whose origin is the top-left of `rect` (given in
    // y-up points) and whose unit is one point, so ordinary Qt text and image drawing lands
    // upright inside `rect`.
    void drawUpright(const Rect &rect, const std::function<void(QPainter &)> &draw);
    void drawImage(const Rect &rect, const QImage &image);
    void drawImage(const Rect &rect, const Image &image) { drawImage(rect, image.bitmap()); }

    // Ends painting and hands out the result; the canvas is invalid afterwards.
    Image finish();

private:
    void beginPainting();

    Size m_pointSize;
    double m_scale = 1;
    QImage m_bitmap;
    std::unique_ptr<QPainter> m_painter;
};

} // namespace vintrel
