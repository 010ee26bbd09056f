#pragma once

// Known colours to put on a screen or into a movie, and FFmpeg's own tools to read a movie back
// as any player that honours the file's colour tags would show it.

#include "Platform/MovieReader.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vintrel::testing {

struct ColourPatch {
    const char *name;
    QRgb colour;
};

// Saturated primaries show a wrong matrix most, grey a wrong range, skin what people notice.
inline constexpr std::array<ColourPatch, 5> colourPatches{{
    {"red", 0xffc03030},
    {"green", 0xff30a040},
    {"blue", 0xff3050c0},
    {"grey", 0xff808080},
    {"skin", 0xffe0b090},
}};

// The square of patch `index` in a picture whose patches start at `origin`, `side` pixels each
// with a gap of `side / 2` between them in one row.
inline QRect patchSquare(int index, QPoint origin = QPoint(0, 0), int side = 64)
{
    return QRect(origin.x() + index * (side + side / 2), origin.y(), side, side);
}

// A frame of `size` filled with `background` and the patches in one row at `origin`.
inline QImage patchFrame(QSize size, QPoint origin = QPoint(16, 16), int side = 64,
                         QRgb background = 0xff000000)
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(background);
    QPainter painter(&frame);
    for (size_t i = 0; i < colourPatches.size(); ++i)
        painter.fillRect(patchSquare(int(i), origin, side), QColor(colourPatches[i].colour));
    return frame;
}

// The mean colour of the middle half of `square`, away from the edges that 4:2:0 blurs.
inline QRgb middleColour(const QImage &image, const QRect &square)
{
    const QRect middle = square.adjusted(square.width() / 4, square.height() / 4,
                                         -square.width() / 4, -square.height() / 4);
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
        for (int x = middle.left(); x <= middle.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    }
    return n ? qRgb(int(r / n), int(g / n), int(b / n)) : 0;
}

// The largest difference of one channel between two colours.
inline int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

inline bool hasFfmpegTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

// The frame at `seconds` as FFmpeg turns it into RGB: its scaler reads the matrix and range
// from the file's tags, as players do. Null when it cannot.
inline QImage decodedByFfmpeg(const QString &path, double seconds)
{
    QTemporaryDir folder;
    const QString png = folder.filePath(QStringLiteral("frame.png"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-i"), path, QStringLiteral("-ss"), QString::number(seconds),
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("rgb24"), png});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0)
        return {};
    return QImage(png);
}

// A movie's picture as each decoder a user meets shows it: FFmpeg's tools as a player (the frame
// at `seconds`), and our own reader (the first frame), which the zoomed export and the review
// window's first picture decode with. A decoder that fails gives a null image.
inline std::vector<std::pair<const char *, QImage>> shownByEachDecoder(const QString &path,
                                                                       double seconds)
{
    QImage first;
    if (auto reader = MovieReader::open(path)) {
        if (auto frame = reader.value()->nextVideoFrame(); frame && frame.value())
            first = frame.value()->image;
    }
    return {{"ffmpeg", decodedByFfmpeg(path, seconds)}, {"MovieReader", first}};
}

// What ffprobe reads of the streams of the movie at `path` that `select` picks (all when empty):
// the `entries` of each, as -show_entries names them. Null when it cannot read them.
inline nlohmann::json probedStreams(const QString &path, const QString &entries,
                                    const QString &select = {})
{
    QStringList arguments = {QStringLiteral("-v"), QStringLiteral("error")};
    if (!select.isEmpty())
        arguments << QStringLiteral("-select_streams") << select;
    arguments << QStringLiteral("-show_entries") << QStringLiteral("stream=") + entries
              << QStringLiteral("-of") << QStringLiteral("json") << path;
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), arguments);
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return nullptr;
    const auto info =
        nlohmann::json::parse(ffprobe.readAllStandardOutput().toStdString(), nullptr, false);
    if (!info.is_object() || !info.contains("streams") || info["streams"].empty())
        return nullptr;
    return info["streams"];
}

// The colour tags of the first video stream as ffprobe reads them (from the H.264 stream and
// the MP4 container): color_space, color_primaries, color_transfer, color_range.
inline nlohmann::json colourTags(const QString &path)
{
    const nlohmann::json streams = probedStreams(
        path, QStringLiteral("color_space,color_primaries,color_transfer,color_range"),
        QStringLiteral("v:0"));
    return streams.is_array() ? streams[0] : nullptr;
}

// The tags every movie of ours carries: BT.709 primaries, transfer and matrix, limited range.
inline nlohmann::json bt709LimitedTags()
{
    return {{"color_space", "bt709"},
            {"color_primaries", "bt709"},
            {"color_transfer", "bt709"},
            {"color_range", "tv"}};
}

// Whether the MP4 container itself (not only the H.264 stream) names the colours: a 'colr'
// box of type 'nclx'.
inline bool containerNamesColours(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.readAll().contains("colrnclx");
}

} // namespace vintrel::testing
