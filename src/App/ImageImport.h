#pragma once

#include "Foundation/Result.h"
#include "Foundation/YUpCanvas.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace vintrel {

// Pictures that come into the program from outside as a new capture: a file named by a URL,
// or image data on the clipboard. Only PNG, JPEG, WebP, TIFF and HEIC are read, recognised by
// their first bytes, within the file size limit of the backdrop pictures and the pixel limits
// of the canvas (maxPixelSide a side, maxPixelArea in all), so that whatever the program saved
// opens again, yet a hostile file can neither block the reader nor make it allocate without
// bound. Blocking: call on a worker thread; safe from any thread.
namespace imageImport {

// Why a file brought no picture.
struct ReadError {
    enum class Kind {
        missing,       // nothing at the path, or a path that is not absolute or holds a NUL
        notAFile,      // a folder, FIFO, socket or device
        tooLarge,      // more bytes than the limit
        unreadable,    // the file could not be opened or read
        notAnImage,    // empty, of another format, or damaged
        tooManyPixels, // a picture past the pixel limits
    };
    Kind kind;
    QString detail;  // unreadable: the system's reason
    QSize size = {}; // tooManyPixels: the picture's size in pixels
    // For the log and the notice: "missing", "too large: 40000 × 10 px, the longest side
    // Vintrel opens is 32768 px", "not an image Vintrel can read" and the like.
    QString message() const;
};

// The largest picture read, the canvas's own bounds.
inline constexpr int maxPixelSide = YUpCanvas::maxPixelSide;
inline constexpr qint64 maxPixelArea = YUpCanvas::maxPixelArea;

// The picture in the file at `path`, taken as it stands (no tilde expansion): only an absolute
// path without a NUL to a regular file (links followed) of at most the byte limit is read; a
// folder, FIFO, socket or device is refused unopened.
Result<QImage, ReadError> readFile(const QString &path);
// The picture in encoded bytes; none when they are too many, of another format, damaged or
// past the pixel limits.
std::optional<QImage> decode(const QByteArray &bytes);

} // namespace imageImport
} // namespace vintrel
