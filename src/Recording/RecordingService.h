#pragma once

#include "Capture/ScreenLayout.h"
#include "Foundation/Geometry.h"
#include "Foundation/Scheduler.h"
#include "Foundation/SerialQueue.h"
#include "Platform/MovieWriter.h"
#include "Platform/SystemAudioCapture.h"
#include "Recording/CursorSample.h"
#include "Recording/RecordingArea.h"
#include "Recording/RecordingError.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vintrel {

class RecordingMarker;
class RecordingSession;
class RecordingStream;

// Records one screen, or an area of one, to an MP4 file in the recordings folder
// (AppSupport::recordings, "pelto-<UUID>.mp4"; written in fragments and made whole at the
// end where the disk has room for the copy, so that a kill leaves what was recorded up to a
// moment before it), with the sound the computer plays when the preference asks for it, and
// samples the pointer for the zoomed export. At most 120 s.
//
// Driven from the GUI thread. Set up and finished on its writer queue, which also encodes;
// frames come from a capture thread of its own. It reports only through the four callbacks,
// always on the GUI thread; an unset callback is skipped. A successful recording calls
// onStarted once, onTick about five times a second and then exactly one of onStopped and
// onFailed; a failed start calls onFailed once and nothing else.
class RecordingService : public QObject {
public:
    static constexpr double maximumLength = 120; // seconds
    static constexpr double tickInterval = 0.2;  // seconds
    static constexpr double sampleInterval = 1.0 / 60;

    struct Setup {
        // The H.264/AAC writer; null means FFmpeg.
        MovieWriter::Opener openWriter;
        // The sound the computer plays; null means the PulseAudio default monitor.
        SystemAudioCapture::Opener openAudio;
        // The pointer in Cocoa global points; null means the real pointer.
        std::function<Point()> pointerLocation;
        // Whether to record system audio, asked at each start; null means the preference.
        std::function<bool()> recordSystemAudio;
        // Whether to leave the desktop out (with a compositor); null means the preference.
        std::function<bool()> hideDesktopIcons;
        double frameInterval = 1.0 / 30;
    };

    RecordingService();
    explicit RecordingService(Setup setup);
    // A recording still running is finished into its file first.
    ~RecordingService() override;

    std::function<void()> onStarted;
    // Starting or finishing failed; the message says why.
    std::function<void(const RecordingError &)> onFailed;
    // Seconds since the capture started, every 0.2 s while recording.
    std::function<void(double)> onTick;
    // The finished file; the receiver owns it (and its sidecar) from here on.
    std::function<void(const QString &path)> onStopped;

    // Records `region` (Cocoa global points) on the screen whose frame is `screenFrame`, or a
    // whole screen without a region. Returns at once; ignored while a recording is starting,
    // running or finishing.
    void start(std::optional<Rect> region = std::nullopt,
               std::optional<Rect> screenFrame = std::nullopt);
    // Ends the recording; returns at once. Ignored while a stop is finishing and after the end
    // until the next start. A stop during the start waits for it, then finishes the file.
    void stop();
    // For the program's quit: a recording still starting or running is stopped as stop() does
    // and finished into its file, and this returns once the writer and the grabbing are done.
    // No callback hears of the outcome: a line in the log names the file, which stays in the
    // recordings folder, or says why there is none.
    void finishForQuit();
    // For the program's start: names in the log each recording that an earlier run, killed or
    // crashed, left unfinished in the recordings folder (they stay there). Returns at once.
    void nameLeftovers();

    // Starting, running or finishing.
    bool isActive() const { return m_isActive; }
    // The samples taken so far in the current recording.
    const std::vector<CursorSample> &samples() const { return m_samples; }

private:
    struct Started;
    struct Finished;
    class OwnWindows;

    // Writer queue.
    Started startOnQueue(const RecordingArea &area, std::shared_ptr<OwnWindows> ownWindows,
                         bool withAudio, bool desktopOut, int generation,
                         std::shared_ptr<std::atomic<double>> endsAt);
    Finished finishOnQueue(std::vector<CursorSample> samples, double endsAt);
    // Any thread: the recording of `generation` ends as stop() ends it, on the GUI thread,
    // unless it has ended already; `why`, when set, goes to the log first.
    void endByItself(int generation, const QString &why);
    // GUI thread.
    void started(int generation, Started outcome);
    void finished(int generation, Finished outcome);
    void tick();
    void sample();
    Point pointerLocation() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

    const Setup m_setup;

    // GUI thread.
    bool m_isActive = false;
    bool m_finishing = false;
    bool m_cancelled = false;
    int m_generation = 0;
    std::optional<double> m_startedAt; // Scheduler seconds
    std::optional<RecordingArea> m_area;
    ScreenLayout m_layout;
    std::vector<CursorSample> m_samples;
    ScopedTask m_tick;
    ScopedTask m_sampler;
    std::shared_ptr<OwnWindows> m_ownWindows;
    // The steady-clock moment the user stopped at, infinite until then. The capture thread
    // hands nothing over from after it, so a writer that lags behind the screen neither
    // lengthens the file nor delays its end.
    std::shared_ptr<std::atomic<double>> m_endsAt;

    // The outcome of the last finishing until the GUI thread takes it, so that a quit which
    // takes it instead can name the file. Written on the writer queue.
    struct Unheard {
        QString path; // empty when nothing was kept
        std::optional<RecordingError> error;
    };
    std::mutex m_unheardMutex;
    std::optional<Unheard> m_unheard;

    // Writer queue.
    std::shared_ptr<RecordingSession> m_session;
    std::unique_ptr<RecordingStream> m_stream;
    QString m_path;
    std::unique_ptr<RecordingMarker> m_marker;

    // Last: destroyed first, so queued work still finds the members above.
    SerialQueue m_writerQueue{QStringLiteral("app.vintrel.capture.writer")};
};

} // namespace vintrel
