#pragma once

#include "Foundation/Result.h"
#include "Platform/MovieWriter.h"
#include "Platform/SystemAudioCapture.h"
#include "Recording/RecordingError.h"

#include <QImage>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vintrel {

// The writing side of one recording: frames handed over by the capture thread are converted
// there for the encoder and wait here with the audio (at most `maxQueuedFrames` frames; more
// are dropped) until the writer queue encodes them.
// The file's time zero is the first frame's moment; audio from before it is cut.
//
// offer...() run on the capture thread; write...() and finish() on the writer queue.
class RecordingSession {
public:
    // Called once, on the writer queue, when the file can no longer be written (a full disk):
    // nothing more reaches it, and finish() reports why.
    using CannotWrite = std::function<void(const MediaError &)>;

    static constexpr size_t maxQueuedFrames = 8;
    // Seconds of sound that wait for a stalled writer (a few megabytes); older sound beyond
    // them is dropped. Counted in sound, as the server hands it over in pieces of any length.
    static constexpr int maxQueuedAudioSeconds = 10;

    RecordingSession(std::unique_ptr<MovieWriter> writer, int width, int height,
                     CannotWrite cannotWrite = {});

    // False when the frame was dropped because the queue was full or the session finished.
    // The frame is converted before this returns, so it may be a view the caller reuses.
    bool offerFrame(const QImage &frame, double time);
    void offerAudio(SystemAudioCapture::Chunk &&chunk);

    // Writes everything that waits.
    void writePending();
    // Writes what still waits, then closes the file. With `endMoment` (the steady-clock moment
    // the recording was stopped at) the video lasts until then, even when the last frames were
    // lost. No frame at all is exportFailed.
    Result<Done, RecordingError> finish(std::optional<double> endMoment = std::nullopt);

    int framesDropped() const;
    int framesWritten() const { return m_writer ? m_writer->videoFramesWritten() : 0; }
    // After finish(), as the writer tells them.
    bool keepsPictures() const { return m_writer && m_writer->keepsPictures(); }
    std::optional<MediaError> notMadeWhole() const
    {
        return m_writer ? m_writer->notMadeWhole() : std::nullopt;
    }

private:
    struct QueuedFrame {
        VideoPicture picture;
        double time;
    };

    void write(QueuedFrame &frame);
    void write(SystemAudioCapture::Chunk &chunk);
    void fail(MediaError error);

    std::unique_ptr<MovieWriter> m_writer;
    const CannotWrite m_cannotWrite;
    VideoConverter m_converter; // capture thread

    mutable std::mutex m_mutex; // guards the queues, the drop count and m_closed
    std::deque<QueuedFrame> m_frames;
    std::deque<SystemAudioCapture::Chunk> m_audio;
    size_t m_queuedSamples = 0; // in m_audio
    int m_dropped = 0;
    bool m_closed = false;

    // Writer queue only.
    std::optional<double> m_startTime;
    std::optional<MediaError> m_failure;
};

} // namespace vintrel
