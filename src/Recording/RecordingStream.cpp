#include "Recording/RecordingStream.h"

#include <algorithm>
#include <cmath>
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

QImage RecordingStream::spareImage()
{
    for (QImage &image : m_pool) {
        if (image.isDetached())
            return std::exchange(image, QImage());
    }
    return QImage();
}

void RecordingStream::keep(const QImage &image)
{
    // Enough for every frame that may wait for the writer, the one it writes and one more.
    constexpr size_t poolSize = 10;
    const auto empty = std::find_if(m_pool.begin(), m_pool.end(),
                                    [](const QImage &slot) { return slot.isNull(); });
    if (empty != m_pool.end())
        *empty = image;
    else if (m_pool.size() < poolSize)
        m_pool.push_back(image);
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
        auto grabbed =
            m_settings.leftOut
                ? m_server.grabAreaWithout(m_settings.nativeRect, m_settings.leftOut(), true)
                : m_server.grabAreaReusing(m_settings.nativeRect, true, spareImage());
        const double now = steadySeconds();
        if (grabbed) {
            failingSince = -1;
            keep(grabbed.value());
            if (m_handlers.frame)
                m_handlers.frame(grabbed.value(), due);
        } else {
            if (failingSince < 0)
                failingSince = now;
            if (!reportedLost && now - failingSince >= m_settings.lostAfter) {
                reportedLost = true;
                if (m_handlers.lost)
                    m_handlers.lost(grabbed.error().message());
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
