#pragma once

#include "Foundation/Image.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vintrel {

// Encodes an image as one image file: PNG, JPEG, TIFF or HEIC, named by MIME type. Safe to
// call from any thread.
namespace imageEncoder {

// The file's bytes at the image's pixel size; none when the type is unknown, the image is
// empty or the encoder fails. `quality` (0 to 1) applies to the lossy types only.
std::optional<QByteArray> encode(const Image &image, const QString &contentType,
                                 std::optional<double> quality = std::nullopt);
// Whether an HEVC encoder is available to write HEIC files in this run.
bool canEncodeHeic();

} // namespace imageEncoder

} // namespace vintrel
