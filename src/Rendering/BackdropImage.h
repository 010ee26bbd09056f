#pragma once

#include "Foundation/Result.h"

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace vintrel {

// The user's own backdrop picture, read from a file the user picked. Only PNG, JPEG, WebP,
// TIFF and HEIC are read, recognised by their first bytes whatever the file is called, and
// only up to the limits below: some image decoders trust the sizes a file states, so anything
// else is refused before a decoder sees it. Pictures brought in as captures are read the same
// way within limits of their own. Safe to call from any thread.
namespace backdropImage {

enum class Format { png, jpeg, webp, tiff, heic };

// Files larger than this are refused unread.
inline constexpr qint64 maxFileBytes = qint64(64) << 20;
// Pictures with a longer side or more pixels are refused before they are decoded.
inline constexpr int maxPixelSide = 16384;
inline constexpr qint64 maxPixelArea = qint64(1) << 26;

// The largest picture a reader takes: its longest side and its pixel count.
struct PixelLimits {
    int maxSide = maxPixelSide;
    qint64 maxArea = maxPixelArea;
};

// Why encoded bytes gave no picture.
struct Refusal {
    enum class Kind {
        notAnImage, // empty, of another format, or damaged
        tooLarge,   // past the limits by the size the file states
    };
    Kind kind = Kind::notAnImage;
    QSize size; // tooLarge: the picture's size in pixels
};

// The format whose signature opens `head` (the file's first bytes; 32 are enough), or none.
std::optional<Format> formatOf(QByteArrayView head);

// The picture in the file at `path`; none when the file is missing, too large, of another
// format, damaged, or its picture exceeds the limits.
std::optional<QImage> read(const QString &path);
// The picture that `bytes` (a whole file, at most maxFileBytes) hold, on the same terms.
std::optional<QImage> decode(const QByteArray &bytes);
// The same within `limits`, or why there is none.
Result<QImage, Refusal> decode(const QByteArray &bytes, PixelLimits limits);

} // namespace backdropImage
} // namespace vintrel
