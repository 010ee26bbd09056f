#pragma once

#include "Foundation/Result.h"
#include "Platform/MediaError.h"

#include <functional>
#include <memory>
#include <vector>

namespace vintrel {

// Reads what the computer plays: the monitor of the sound server's default output, never a
// microphone. 48 kHz stereo, 32-bit float samples.
//
// Made on one thread and then used by one thread at a time (the recorder's capture thread pumps
// it between frames); only wake() may be called from elsewhere.
class SystemAudioCapture {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    struct Chunk {
        std::vector<float> samples; // interleaved
        double time = 0;            // steady-clock seconds at which the first sample sounded
    };
    using Sink = std::function<void(Chunk &&)>;

    virtual ~SystemAudioCapture() = default;

    // Waits at most `seconds` for the sound server and hands every chunk that arrived to `sink`.
    // May return early (audio arrived, woken); callers loop until their own deadline.
    virtual void pump(double seconds, const Sink &sink) = 0;
    // Ends a running or the next pump at once; safe from any thread.
    virtual void wake() = 0;

    using Opener = std::function<Result<std::unique_ptr<SystemAudioCapture>, MediaError>()>;
    // Connects to the user's PulseAudio server and starts reading "@DEFAULT_MONITOR@". Fails
    // with audioUnavailable when no server answers within a couple of seconds.
    static Result<std::unique_ptr<SystemAudioCapture>, MediaError> openDefaultMonitor();
};

// Seconds on the steady clock, the clock that frames and audio of a recording are stamped by.
double steadySeconds();

} // namespace vintrel
