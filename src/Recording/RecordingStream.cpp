#include "Recording/RecordingStream.h"

#include <cmath>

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
        if (left <= 0)
            return;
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
    while (m_running) {
        waitUntil(due);
        if (!m_running)
            break;
        auto grabbed = m_settings.leftOut ? m_server.grabAreaWithout(m_settings.nativeRect,
                                                                     m_settings.leftOut(), true)
                                          : m_server.grabArea(m_settings.nativeRect, true);
        const double now = steadySeconds();
        if (grabbed) {
            failingSince = -1;
            if (m_handlers.frame)
                m_handlers.frame(grabbed.value(), due);
        } else {
            if (failingSince < 0)
                failingSince = now;
            if (!reportedLost && now - failingSince >= m_settings.lostAfter) {
                reportedLost = true;
                if (m_handlers.lost)
                    m_handlers.lost(grabbed.error().message);
            }
        }
        // The next moment on the fixed grid that still lies ahead.
        due += interval;
        if (due <= now)
            due += std::ceil((now - due) / interval + 1e-9) * interval;
    }
}

} // namespace vintrel
