#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace vintrel {

// A PNG encoder made for opaque screen pictures: 8-bit RGB straight from the 32-bit pixels
// (no converted copy of the image), each row filtered the way that suits it, rows filtered and
// compressed in strips on several threads. Several times quicker than Qt's writer for grabs, and
// no larger. Safe on any thread; it waits for its strips.
namespace pngWriter {

// The file's bytes, or nothing when the image is not one this encoder takes (translucent, not
// 32-bit, tagged with a colour space, empty) or memory runs out; callers then use another
// encoder. The file keeps the image's resolution (pHYs) as Qt's writer does.
std::optional<QByteArray> encodeOpaque(const QImage &bitmap);

// Whether every pixel of a 32-bit image is fully opaque; true for formats without alpha.
bool isOpaque(const QImage &bitmap);

} // namespace pngWriter

} // namespace vintrel
