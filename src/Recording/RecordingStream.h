#pragma once

#include "Foundation/Geometry.h"
#include "Platform/DisplayServer.h"
#include "Platform/SystemAudioCapture.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vintrel {

// The capture thread of a recording: grabs an area of the screen, cursor drawn in, at fixed
// steady-clock moments `frameInterval` apart, and pumps system audio in between. A frame is
// stamped with the moment it was due, so no two frames are closer than the interval. A grab
// that starts late (the one before took too long) keeps its moment; moments more than an
// interval behind are given up, never made up in a burst.
class RecordingStream {
public:
    struct Settings {
        Rect nativeRect; // X root pixels
        double frameInterval = 1.0 / 30;
        // Root children to leave out of each frame, asked before every grab; null grabs the
        // screen as it shows (our own windows included).
        std::function<std::vector<uint32_t>()> leftOut;
        // Grabs failing for this long mean the screen is gone.
        double lostAfter = 1.0;
    };
    struct Handlers {
        // Capture thread. The frame may be a view of the grab's own memory, valid only during
        // the call: whatever is kept of it must be copied or converted before returning.
        std::function<void(const QImage &frame, double time)> frame;
        SystemAudioCapture::Sink audio;                  // capture thread
        std::function<void(const QString &reason)> lost; // capture thread, once
    };

    RecordingStream(DisplayServer &server, Settings settings,
                    std::unique_ptr<SystemAudioCapture> audio, Handlers handlers);
    // Stops the thread.
    ~RecordingStream();
    RecordingStream(const RecordingStream &) = delete;
    RecordingStream &operator=(const RecordingStream &) = delete;

    void start();
    // Ends the capture thread and waits for it; nothing is handed over afterwards. The first
    // moment is always grabbed: a stop before it waits for that one frame.
    void stop();
    // Frame moments given up because grabs fell an interval behind; read after stop().
    int missedMoments() const { return m_missed; }

private:
    void run();
    void waitUntil(double moment);

    DisplayServer &m_server;
    const Settings m_settings;
    std::unique_ptr<SystemAudioCapture> m_audio;
    const Handlers m_handlers;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_missed{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

} // namespace vintrel
