#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"
#include "Recording/CursorSample.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vintrel {

// The cursor path written beside a recording: "pelto-<UUID>.json" next to "pelto-<UUID>.mp4",
// one pretty-printed JSON object {"samples": [{"t": seconds, "x": pixels, "y": pixels}, ...]}
// in the order taken. The program writes it and never reads it back.
namespace cursorSidecar {

// The recording's path with its extension replaced by "json".
QString pathFor(const QString &recordingPath);
QByteArray encode(const std::vector<CursorSample> &samples);
// Writes atomically, replacing an older file.
Result<Done, FileError> write(const QString &recordingPath,
                              const std::vector<CursorSample> &samples);

} // namespace cursorSidecar

} // namespace vintrel
