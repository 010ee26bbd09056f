#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Result.h"
#include "Platform/MovieWriter.h"
#include "Recording/AutoZoomEngine.h"
#include "Recording/CaptionCue.h"
#include "Recording/RecordingError.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <vector>

namespace vintrel {

// Re-encodes a finished recording so that every frame shows only the auto-zoom camera's window,
// scaled up to the whole frame, with the caption of that moment burnt in. The export has the
// source's size and frame times, H.264 like a recording, and no sound.
class VideoComposer {
public:
    VideoComposer() = delete;

    static constexpr int captionPixelSize = 36;
    static constexpr int captionBottomMargin = 48;

    // Writes "pelto-zoom-<UUID>.mp4" into the recordings folder (AppSupport::recordings) and
    // returns its path. Calls `engine.cameraRect` once per frame, in order. Blocks: run it off the
    // GUI thread. Any error ends the export and removes its partial file; so does `cancelled`
    // turning true.
    static Result<QString, RecordingError>
    exportAutoZoom(const QString &sourcePath, const std::vector<CaptionCue> &captions,
                   AutoZoomEngine &engine, const std::atomic<bool> *cancelled = nullptr,
                   const MovieWriter::Opener &openWriter = {});

    // The first cue in list order with start <= time <= end, or none.
    static const CaptionCue *captionAt(const std::vector<CaptionCue> &captions, double time);
    // The camera window `camera` (video pixels, origin top left) of `frame`, scaled bilinearly
    // to the frame's whole size, with `caption` drawn on it when there is one.
    static QImage composeFrame(const QImage &frame, const Rect &camera, const CaptionCue *caption);
};

} // namespace vintrel
