#pragma once

#include "Foundation/Result.h"
#include "Platform/MediaError.h"
#include "Platform/VideoPicture.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

// What a new MP4 file holds: one H.264 video track (libx264, preset veryfast, CRF 23, 4:2:0,
// BT.709 primaries, transfer and matrix in limited range, tagged so in the stream and the
// container) and, when asked, one AAC track of 48 kHz stereo at 128 kbit/s.
struct MovieWriterSettings {
    QString path;  // replaced if it exists; callers create it exclusively first
    int width = 0; // pixels; even and at least 2, as 4:2:0 needs
    int height = 0;
    bool audio = false;
    // Written in fragments of half a second that reach the file as they are cut, by an encoder
    // that holds back only a few frames, so that a writer killed part-way leaves a file that
    // plays up to a moment before the kill; finish() then makes it one whole MP4 in place
    // (fragmentedMovie::makeWhole).
    bool fragmented = false;
};

// Encodes frames and audio into an MP4 file. Not thread-safe: one thread (the recorder's writer
// queue, or an export's worker) drives it from opening to finish(). After any error every later
// call fails with that error; the file is then incomplete and finish() reports it.
class MovieWriter {
public:
    static constexpr int audioSampleRate = 48000;
    static constexpr int audioChannels = 2;

    virtual ~MovieWriter() = default;

    // One frame at `seconds` from the file's start; times must grow. The image (any 32-bit
    // format; alpha is ignored) must be at least the video's size; pixels beyond it are cut off.
    virtual Result<Done, MediaError> writeVideo(const QImage &frame, double seconds) = 0;
    // The same for a frame already converted (by a VideoConverter of the video's size), so the
    // conversion can run on another thread than the encoding.
    virtual Result<Done, MediaError> writePicture(const VideoPicture &picture, double seconds) = 0;
    // Interleaved stereo samples whose first one sounds at `seconds`. Audio before 0 is cut;
    // a gap of more than 0.1 s after the previous samples is filled with silence, an overlap is
    // cut, smaller differences are taken as clock jitter. Ignored without an audio track.
    virtual Result<Done, MediaError> writeAudio(const float *interleaved, int frames,
                                                double seconds) = 0;
    // The video lasts until `seconds`: the last frame stays on screen until then, however long
    // ago it was taken, so the file keeps the recorded length when the last frames were lost.
    // Takes effect at finish(); a time before the last frame's end changes nothing.
    virtual void endVideoAt(double seconds) = 0;
    // Flushes the encoders and closes the file. A fragmented file is made whole; when that
    // fails (no room for the copy), the file stays as written, fragments and all, which plays
    // whole: finish() succeeds, and notMadeWhole() says why. One whose writing failed is cut
    // back to its last whole fragment, and plays to there.
    virtual Result<Done, MediaError> finish() = 0;
    // Frames handed to the encoder so far.
    virtual int videoFramesWritten() const = 0;
    // After finish(): whether the file holds a picture that plays. A fragmented file whose
    // writing failed before its first fragment was whole (a full disk) holds none.
    virtual bool keepsPictures() const { return videoFramesWritten() > 0; }
    // After a finish() that succeeded: why the fragmented file stayed in fragments; none when
    // it was made whole, or was never fragmented.
    virtual std::optional<MediaError> notMadeWhole() const { return std::nullopt; }

    using Opener = std::function<Result<std::unique_ptr<MovieWriter>, MediaError>(
        const MovieWriterSettings &)>;
    // The FFmpeg writer.
    static Result<std::unique_ptr<MovieWriter>, MediaError>
    open(const MovieWriterSettings &settings);
};

} // namespace vintrel
