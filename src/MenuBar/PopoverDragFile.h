#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"

#include <QByteArray>
#include <QString>

namespace vintrel {

// PNG files handed to other programs by a drag, for those (file managers) that take files
// rather than image data. Each is a new file in the private temporary folder, created
// exclusively, and all of them are removed when the application quits. GUI thread only.
namespace popoverDragFile {

// Writes `png` to a new file named after `title` (or the product and the time) and returns
// its path.
Result<QString, FileError> write(const QByteArray &png, const QString &title);

} // namespace popoverDragFile

} // namespace vintrel
