#include "Recording/RecordingStream.h"

#include <cmath>
#include <optional>
#include <utility>

namespace vintrel {

RecordingStream::RecordingStream(DisplayServer &server, Settings settings,
                                 std::unique_ptr<SystemAudioCapture> audio, Handlers handlers)
    : m_server(server), m_settings(std::move(settings)), m_audio(std::move(audio)),
      m_handlers(std::move(handlers))
{
}

RecordingStream::~RecordingStream()
{
    stop();
}

void RecordingStream::start()
{
    if (m_thread.joinable())
        return;
    m_running = true;
    m_thread = std::thread([this] { run(); });
}

void RecordingStream::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_wake.notify_all();
    if (m_audio)
        m_audio->wake();
    if (m_thread.joinable())
        m_thread.join();
}

void RecordingStream::waitUntil(double moment)
{
    while (m_running) {
        const double left = moment - steadySeconds();
        if (left <= 0) {
            // A screen slower than the frame rate leaves no time to wait in; the sound that
            // arrived meanwhile is still taken, or a busy recording would have none.
            if (m_audio)
                m_audio->pump(0, m_handlers.audio);
            return;
        }
        if (m_audio) {
            m_audio->pump(left, m_handlers.audio);
        } else {
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::duration<double>(left),
                            [this] { return !m_running; });
        }
    }
}

void RecordingStream::run()
{
    const double interval = m_settings.frameInterval > 0 ? m_settings.frameInterval : 1.0 / 30;
    double due = steadySeconds();
    double failingSince = -1;
    bool reportedLost = false;
    // Where our windows have been in this recording's frames.
    DisplayServer::LeftOutTrail trail;
    // The first moment is taken even when the stop came before this thread ran: a recording
    // stopped at once is a short movie, not a file without a single frame.
    for (bool first = true; first || m_running; first = false) {
        waitUntil(due);
        if (!first && !m_running)
            break;
        const auto handOver = [&](const QImage &frame) {
            if (m_handlers.frame)
                m_handlers.frame(frame, due);
        };
        std::optional<PlatformError> failure;
        // The grab's own memory goes to the handler, which converts it before the next grab.
        auto lent = m_settings.leftOut
                        ? m_server.lendAreaWithout(m_settings.nativeRect, m_settings.leftOut(),
                                                   true, trail, handOver)
                        : m_server.lendArea(m_settings.nativeRect, true, handOver);
        if (!lent)
            failure = lent.error();
        const double now = steadySeconds();
        if (!failure) {
            failingSince = -1;
        } else {
            if (failingSince < 0)
                failingSince = now;
            if (!reportedLost && now - failingSince >= m_settings.lostAfter) {
                reportedLost = true;
                if (m_handlers.lost)
                    m_handlers.lost(failure->message());
            }
        }
        // The next moment on the fixed grid. A grab that overran it is taken at once and still
        // stamped with its moment; only moments more than an interval behind are given up, so
        // a stamp is never off by an interval or more and stamps never crowd together.
        due += interval;
        if (now - due >= interval) {
            const double skipped = std::floor((now - due) / interval);
            m_missed += int(skipped);
            due += skipped * interval;
        }
    }
}

} // namespace vintrel
