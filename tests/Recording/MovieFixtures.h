#pragma once

#include "Platform/MovieWriter.h"

#include <QImage>
#include <QPainter>
#include <QString>

#include <cmath>
#include <functional>
#include <vector>

namespace vintrel::testing {

// Writes a small MP4 with the real writer: `frames` frames `interval` seconds apart, each
// painted by `paint` (a plain grey when null), and, when `toneSeconds` > 0, that much of a
// 440 Hz tone from time 0. Returns false when writing failed.
inline bool writeMovie(const QString &path, int width, int height, int frames, double interval,
                       double toneSeconds = 0, const std::function<void(QImage &, int)> &paint = {})
{
    auto writer = MovieWriter::open({path, width, height, toneSeconds > 0});
    if (!writer)
        return false;
    for (int i = 0; i < frames; ++i) {
        QImage frame(width, height, QImage::Format_RGB32);
        frame.fill(QColor(128, 128, 128));
        if (paint)
            paint(frame, i);
        if (!writer.value()->writeVideo(frame, i * interval))
            return false;
    }
    if (toneSeconds > 0) {
        const int count = int(toneSeconds * MovieWriter::audioSampleRate);
        std::vector<float> samples(size_t(count) * 2);
        for (int i = 0; i < count; ++i) {
            const float value = 0.5f * float(std::sin(2 * M_PI * 440 * i / 48000.0));
            samples[size_t(2 * i)] = value;
            samples[size_t(2 * i + 1)] = value;
        }
        if (!writer.value()->writeAudio(samples.data(), count, 0.0))
            return false;
    }
    return bool(writer.value()->finish());
}

} // namespace vintrel::testing
