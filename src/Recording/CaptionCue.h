#pragma once

#include <QString>
#include <QUuid>

namespace vintrel {

// One timed caption of a recording.
struct CaptionCue {
    QUuid id = QUuid::createUuid(); // fresh for every cue made
    double start = 0;               // seconds from the start of the recording
    double end = 0;                 // seconds; the cue shows while start <= t <= end
    QString text;

    CaptionCue() = default;
    CaptionCue(double start, double end, QString text)
        : start(start), end(end), text(std::move(text))
    {
    }
};

} // namespace vintrel
