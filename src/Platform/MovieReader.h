#pragma once

#include "Foundation/Result.h"
#include "Platform/MediaError.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vintrel {

// One decoded picture of a movie and its presentation time in seconds.
struct VideoFrame {
    QImage image; // Format_RGB32, the video's size
    double time = 0;
};

// Reads a movie file with FFmpeg: the frames of its first video track in presentation order, or
// its first audio track as mono samples. Every result of the library is checked; frames larger
// than 16384 pixels a side are refused. One thread at a time.
class MovieReader {
public:
    static constexpr int maxSide = 16384;

    ~MovieReader();
    MovieReader(const MovieReader &) = delete;
    MovieReader &operator=(const MovieReader &) = delete;

    static Result<std::unique_ptr<MovieReader>, MediaError> open(const QString &path);

    // Pixels of the first video track; empty when the file has none.
    QSize videoSize() const;
    bool hasVideo() const;
    bool hasAudio() const;

    // The next frame; none at the end of the track. Fails on a file without video.
    Result<std::optional<VideoFrame>, MediaError> nextVideoFrame();
    // The whole first audio track, mixed to one channel of signed 16-bit samples at `rate`;
    // empty without an audio track. At most `maxSeconds` are read.
    Result<std::vector<int16_t>, MediaError> audioMono(int rate, double maxSeconds = 1200);

private:
    struct State;
    explicit MovieReader(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace vintrel
