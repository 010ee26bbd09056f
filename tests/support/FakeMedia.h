#pragma once

#include "Platform/GlobalPressMonitor.h"
#include "Platform/MovieWriter.h"
#include "Platform/ScreenMarks.h"
#include "Platform/SpeechRecognizer.h"
#include "Platform/SystemAudioCapture.h"

#include <QSize>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vintrel::testing {

// What fake writers were asked, shared with the test that made them. Thread-safe: the writer
// runs on the recorder's queue.
struct WriterLog {
    std::mutex mutex;
    std::vector<MovieWriterSettings> opened;
    std::vector<double> frameTimes;
    std::vector<QSize> frameSizes;
    std::vector<double> audioTimes;
    std::optional<double> videoEnd; // what endVideoAt() was told last
    int finishes = 0;
    // How long each frame takes to write, as an encoder that falls behind the screen does.
    std::atomic<int> frameMilliseconds{0};
    // From this frame on (counting from 0) every write fails, as on a disk that has filled.
    std::atomic<int> failFramesFrom{-1};

    size_t frameCount()
    {
        const std::lock_guard lock(mutex);
        return frameTimes.size();
    }
};

// A movie writer that keeps nothing but a log, and can be told to fail.
class FakeMovieWriter final : public MovieWriter {
public:
    FakeMovieWriter(std::shared_ptr<WriterLog> log, bool failFinish)
        : m_log(std::move(log)), m_failFinish(failFinish)
    {
    }
    Result<Done, MediaError> writeVideo(const QImage &frame, double seconds) override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->frameTimes.push_back(seconds);
        m_log->frameSizes.push_back(frame.size());
        ++m_frames;
        return Done{};
    }
    Result<Done, MediaError> writePicture(const VideoPicture &picture, double seconds) override
    {
        if (const int ms = m_log->frameMilliseconds; ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (const int from = m_log->failFramesFrom; from >= 0 && m_frames >= from)
            return MediaError(MediaError::Kind::fileFailed,
                              QStringLiteral("No space left on device"));
        const std::lock_guard lock(m_log->mutex);
        m_log->frameTimes.push_back(seconds);
        m_log->frameSizes.push_back(picture.size());
        ++m_frames;
        return Done{};
    }
    Result<Done, MediaError> writeAudio(const float *, int, double seconds) override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->audioTimes.push_back(seconds);
        return Done{};
    }
    void endVideoAt(double seconds) override
    {
        const std::lock_guard lock(m_log->mutex);
        m_log->videoEnd = seconds;
    }
    Result<Done, MediaError> finish() override
    {
        const std::lock_guard lock(m_log->mutex);
        ++m_log->finishes;
        if (m_failFinish)
            return MediaError(MediaError::Kind::fileFailed, QStringLiteral("disk full"));
        return Done{};
    }
    int videoFramesWritten() const override { return m_frames; }

    // An opener whose writers log into `log`; `failOpen` refuses to make one.
    static Opener opener(std::shared_ptr<WriterLog> log, bool failOpen = false,
                         bool failFinish = false)
    {
        return [=](const MovieWriterSettings &settings)
                   -> Result<std::unique_ptr<MovieWriter>, MediaError> {
            {
                const std::lock_guard lock(log->mutex);
                log->opened.push_back(settings);
            }
            if (failOpen)
                return MediaError(MediaError::Kind::encoderMissing, QStringLiteral("libx264"));
            return std::unique_ptr<MovieWriter>(std::make_unique<FakeMovieWriter>(log, failFinish));
        };
    }

private:
    std::shared_ptr<WriterLog> m_log;
    bool m_failFinish;
    int m_frames = 0;
};

// System audio that hands over one 20 ms chunk of silence per pump, stamped now.
class FakeAudioCapture final : public SystemAudioCapture {
public:
    void pump(double seconds, const Sink &sink) override
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait_for(lock, std::chrono::duration<double>(std::min(seconds, 0.02)),
                        [this] { return m_woken; });
        m_woken = false;
        lock.unlock();
        Chunk chunk;
        chunk.samples.assign(size_t(sampleRate / 50 * channels), 0.0f);
        chunk.time = steadySeconds() - 0.02;
        sink(std::move(chunk));
    }
    void wake() override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;
};

// A speech recogniser that answers with fixed words, or fails.
class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    bool available = true;
    std::optional<MediaError> failure;
    std::vector<SpeechSegment> words;
    std::vector<size_t> sampleCounts; // what each call was given

    bool isAvailable() override { return available; }
    Result<std::vector<SpeechSegment>, MediaError>
    recognize(const std::vector<int16_t> &samples) override
    {
        sampleCounts.push_back(samples.size());
        if (failure)
            return *failure;
        return words;
    }
};

// A press monitor that the test presses through.
class FakePressMonitor final : public GlobalPressMonitor {
public:
    class Token final : public Subscription {
    public:
        Token(FakePressMonitor &monitor, int id) : m_monitor(monitor), m_id(id) {}
        ~Token() override { m_monitor.m_handlers.erase(m_id); }

    private:
        FakePressMonitor &m_monitor;
        int m_id;
    };

    std::unique_ptr<Subscription> subscribe(Handler handler) override
    {
        const int id = m_next++;
        m_handlers.emplace(id, std::move(handler));
        return std::make_unique<Token>(*this, id);
    }
    void press(const PointerPress &press)
    {
        const auto handlers = m_handlers;
        for (const auto &[id, handler] : handlers)
            handler(press);
    }
    size_t subscribers() const { return m_handlers.size(); }

private:
    std::map<int, Handler> m_handlers;
    int m_next = 0;
};

// Marks that exist only as records of what was shown, faded and hidden.
class FakeScreenMarks final : public ScreenMarks {
public:
    struct Record {
        Point centre;
        QSize pixelSize;
        double fade = -1;
        bool hidden = false;
    };

    std::unique_ptr<ScreenMark> show(const QImage &picture, Point nativeCentre) override
    {
        records.push_back(std::make_shared<Record>(Record{nativeCentre, picture.size()}));
        return std::make_unique<Mark>(records.back());
    }
    size_t visible() const
    {
        return size_t(std::count_if(records.begin(), records.end(),
                                    [](const auto &r) { return !r->hidden; }));
    }

    std::vector<std::shared_ptr<Record>> records;

private:
    class Mark final : public ScreenMark {
    public:
        explicit Mark(std::shared_ptr<Record> record) : m_record(std::move(record)) {}
        ~Mark() override { m_record->hidden = true; }
        void fadeOut(double seconds) override { m_record->fade = seconds; }
        void hide() override { m_record->hidden = true; }
        uint32_t windowId() const override { return 0; }

    private:
        std::shared_ptr<Record> m_record;
    };
};

} // namespace vintrel::testing
