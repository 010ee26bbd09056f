#pragma once

#include <QImage>
#include <QSize>

#include <array>

namespace vintrel {

// One decoded 4:2:0 picture as a player hands it over: its planes, borrowed, not owned.
struct YuvPlanes {
    enum class Layout {
        planar,     // Y, then U, then V (I420)
        semiPlanar, // Y, then U and V interleaved (NV12)
    };
    enum class Matrix { bt601, bt709 };

    Layout layout = Layout::planar;
    QSize size;
    std::array<const uchar *, 3> data{}; // the planes the layout has; the rest null
    std::array<int, 3> stride{};         // bytes per row of each plane
    Matrix matrix = Matrix::bt709;
    bool fullRange = false;
};

// The picture in RGB, converted with the matrix and range the planes name. A null image when
// the planes are incomplete or the size is not even and positive. Any thread.
QImage yuvImage(const YuvPlanes &planes);

} // namespace vintrel
