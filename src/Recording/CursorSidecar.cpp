/*
 * Turns cursor samples into JSON and writes them beside the recording under the same base name.
 */
#include "Recording/CursorSidecar.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <cmath>

namespace vintrel {

QString cursorSidecar::pathFor(const QString &recordingPath)
{
    // completeBaseName drops only the last suffix, so "/tmp/a.b.mp4" gives "/tmp/a.b.json".
    const QFileInfo info(recordingPath);
    const QString folder = info.path();
    return folder + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".json");
}

QByteArray cursorSidecar::encode(const std::vector<CursorSample> &samples)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // JSON has no infinities; a sample that is not a number is written as 0 rather than breaking
    // the file.
    const auto finite = [](double value) { return std::isfinite(value) ? value : 0.0; };
    for (const CursorSample &sample : samples) {
        list.push_back({{"t", finite(sample.time)},
                        {"x", finite(sample.point.x)},
                        {"y", finite(sample.point.y)}});
    }
    const nlohmann::ordered_json document = {{"samples", std::move(list)}};
    // dump(2) indents by two spaces, and ordered_json keeps t, x, y in insertion order instead of
    // sorting the keys.
    const std::string text = document.dump(2);
    return QByteArray(text.data(), qsizetype(text.size()));
}

Result<Done, FileError> cursorSidecar::write(const QString &recordingPath,
                                             const std::vector<CursorSample> &samples)
{
    // Encoding cannot fail, so any error returned comes from the file write.
    return files::writeAtomically(pathFor(recordingPath), encode(samples));
}

} // namespace vintrel
