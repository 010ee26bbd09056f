#include "Platform/SystemAudioCapture.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace vintrel {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

constexpr double connectTimeout = 2.0;

// How far the wall clock (the sound server's timestamps) is ahead of the steady clock.
double wallMinusSteadySeconds()
{
    const double wall =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return wall - steadySeconds();
}

class PulseMonitorCapture final : public SystemAudioCapture {
public:
    ~PulseMonitorCapture() override;

    Result<Done, MediaError> connect();
    void pump(double seconds, const Sink &sink) override;
    void wake() override { pa_mainloop_wakeup(m_loop); }

private:
    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onRead(pa_stream *stream, size_t bytes, void *self);
    // The steady-clock moment the next sample to read sounded at; none before the first report.
    static std::optional<double> soundedAt(pa_stream *stream);
    // Runs the loop once, waiting at most `seconds`; false when it could not.
    // One poll of at most `seconds`; `dispatched` receives how many events it handled.
    bool iterate(double seconds, int *dispatched = nullptr);
    bool waitUntil(const std::function<bool()> &ready, const std::function<bool()> &failed);

    pa_mainloop *m_loop = pa_mainloop_new();
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    std::vector<Chunk> m_arrived;
    std::optional<double> m_nextTime; // where the last piece read ends
    bool m_dead = false;
};

PulseMonitorCapture::~PulseMonitorCapture()
{
    if (m_stream) {
        pa_stream_set_read_callback(m_stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_mainloop_free(m_loop);
}

bool PulseMonitorCapture::iterate(double seconds, int *dispatched)
{
    const auto micros = int(std::clamp(seconds, 0.0, 10.0) * 1e6);
    if (pa_mainloop_prepare(m_loop, micros) < 0 || pa_mainloop_poll(m_loop) < 0)
        return false;
    const int count = pa_mainloop_dispatch(m_loop);
    if (dispatched)
        *dispatched = count;
    return count >= 0;
}

bool PulseMonitorCapture::waitUntil(const std::function<bool()> &ready,
                                    const std::function<bool()> &failed)
{
    const double deadline = steadySeconds() + connectTimeout;
    while (!ready()) {
        const double left = deadline - steadySeconds();
        if (failed() || left <= 0)
            return false;
        iterate(left);
    }
    return true;
}

Result<Done, MediaError> PulseMonitorCapture::connect()
{
    if (!m_loop)
        return MediaError(MediaError::Kind::audioUnavailable);
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Vintrel");
    if (!m_context)
        return MediaError(MediaError::Kind::audioUnavailable);
    pa_context_set_state_callback(m_context, &PulseMonitorCapture::onContextState, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return MediaError(MediaError::Kind::audioUnavailable,
                          QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
    const auto contextState = [this] { return pa_context_get_state(m_context); };
    if (!waitUntil([&] { return contextState() == PA_CONTEXT_READY; },
                   [&] { return !PA_CONTEXT_IS_GOOD(contextState()); }))
        return MediaError(MediaError::Kind::audioUnavailable,
                          QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(sampleRate), uint8_t(channels)};
    m_stream = pa_stream_new(m_context, "System audio", &spec, nullptr);
    if (!m_stream)
        return MediaError(MediaError::Kind::audioUnavailable);
    pa_stream_set_state_callback(m_stream, &PulseMonitorCapture::onStreamState, this);
    pa_stream_set_read_callback(m_stream, &PulseMonitorCapture::onRead, this);
    pa_buffer_attr attributes;
    std::memset(&attributes, 0xff, sizeof attributes); // server defaults but for the fragment
    attributes.fragsize = uint32_t(pa_usec_to_bytes(20000, &spec)); // 20 ms pieces
    // The timing reports are what stamps the sound (soundedAt); the library's interpolation of
    // them is not used.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
    // Only the default output's monitor: what is played, never a microphone.
    if (pa_stream_connect_record(m_stream, "@DEFAULT_MONITOR@", &attributes, flags) < 0)
        return MediaError(MediaError::Kind::audioUnavailable,
                          QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
    const auto streamState = [this] { return pa_stream_get_state(m_stream); };
    if (!waitUntil([&] { return streamState() == PA_STREAM_READY; },
                   [&] { return !PA_STREAM_IS_GOOD(streamState()); }))
        return MediaError(MediaError::Kind::audioUnavailable,
                          QString::fromUtf8(pa_strerror(pa_context_errno(m_context))));
    return Done{};
}

void PulseMonitorCapture::onContextState(pa_context *context, void *self)
{
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        static_cast<PulseMonitorCapture *>(self)->m_dead = true;
}

void PulseMonitorCapture::onStreamState(pa_stream *stream, void *self)
{
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
        static_cast<PulseMonitorCapture *>(self)->m_dead = true;
}

void PulseMonitorCapture::onRead(pa_stream *stream, size_t, void *self)
{
    auto *capture = static_cast<PulseMonitorCapture *>(self);
    for (;;) {
        const void *data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        if (data) {
            Chunk chunk;
            const size_t count = bytes / sizeof(float);
            chunk.samples.assign(static_cast<const float *>(data),
                                 static_cast<const float *>(data) + (count - count % channels));
            // Without a report yet, the sound goes on from the piece before, or starts now.
            chunk.time = soundedAt(stream).value_or(capture->m_nextTime.value_or(steadySeconds()));
            capture->m_nextTime =
                chunk.time + double(chunk.samples.size() / channels) / double(sampleRate);
            capture->m_arrived.push_back(std::move(chunk));
        }
        // A hole (no data) is dropped; the next piece's time, read after it, leaves its room.
        pa_stream_drop(stream);
    }
}

std::optional<double> PulseMonitorCapture::soundedAt(pa_stream *stream)
{
    // By the server's last timing report: when it wrote that report, its queue had been filled
    // up to `write_index`, whose newest sample was captured `source_usec` before and, from a
    // monitor, sounds `sink_usec` after; the sample waiting here at `read_index` came that many
    // bytes earlier. The library's own latency counts the time the report took to reach this
    // thread as the sound's age: on a busy machine, where that took seconds, it stamped the sound
    // seconds early.
    const pa_timing_info *timing = pa_stream_get_timing_info(stream);
    if (!timing || timing->read_index_corrupt || timing->write_index_corrupt)
        return std::nullopt;
    constexpr double bytesPerSecond = double(sampleRate) * channels * sizeof(float);
    const double reported = double(timing->timestamp.tv_sec) +
                            double(timing->timestamp.tv_usec) / 1e6 - wallMinusSteadySeconds();
    const double queued = double(timing->write_index - timing->read_index) / bytesPerSecond;
    return reported - queued - double(timing->source_usec) / 1e6 + double(timing->sink_usec) / 1e6;
}

void PulseMonitorCapture::pump(double seconds, const Sink &sink)
{
    int dispatched = 0;
    if (!iterate(seconds, &dispatched)) {
        // The loop could not poll (the server went away badly); wait a little instead of spinning.
        std::this_thread::sleep_for(std::chrono::duration<double>(std::clamp(seconds, 0.0, 0.005)));
    }
    // Whatever else has arrived is taken now. One poll reads one piece; a busy capture thread,
    // with no time to wait between frames, read fewer pieces than the sound made, fell behind,
    // and the server dropped what no longer fitted: seconds of sound went missing.
    for (int more = 0; dispatched > 0 && more < 1000; ++more) {
        if (!iterate(0, &dispatched))
            break;
    }
    for (Chunk &chunk : m_arrived)
        sink(std::move(chunk));
    m_arrived.clear();
}

} // namespace

Result<std::unique_ptr<SystemAudioCapture>, MediaError> SystemAudioCapture::openDefaultMonitor()
{
    auto capture = std::make_unique<PulseMonitorCapture>();
    if (auto connected = capture->connect(); !connected)
        return connected.error();
    return std::unique_ptr<SystemAudioCapture>(std::move(capture));
}

} // namespace vintrel
