#include "Recording/RecordingService.h"

#include "Foundation/AppSupport.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/Files.h"
#include "Platform/DisplayServer.h"
#include "Platform/MovieReader.h"
#include "Recording/AutoZoomEngine.h"
#include "Recording/CursorSidecar.h"
#include "Recording/FrameLoss.h"
#include "Recording/RecordingMarker.h"
#include "Recording/RecordingPreferences.h"
#include "Recording/RecordingSession.h"
#include "Recording/RecordingStream.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUuid>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <limits>

namespace vintrel {

// What the writer queue found when it set a recording up.
struct RecordingService::Started {
    std::optional<RecordingError> error;
};

// What the writer queue found when it finished a recording.
struct RecordingService::Finished {
    bool hadSession = false; // false: nothing had started, so nothing is reported
    QString path;
    std::optional<RecordingError> error;
    std::vector<CursorSample> samples;
};

// Our windows and the desktop's, to leave out of frames where a compositor makes it possible.
// Refreshed on the GUI thread, read by the capture thread.
class RecordingService::OwnWindows {
public:
    void setDesktop(std::vector<uint32_t> ids)
    {
        const std::lock_guard lock(m_mutex);
        m_desktop = std::move(ids);
    }
    void refresh(DisplayServer &server)
    {
        std::vector<uint32_t> ids;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (!window->isVisible() || !window->handle())
                continue;
            const auto id = uint32_t(window->winId());
            ids.push_back(id);
            // A managed window is a child of the manager's frame, which is what the root lists.
            if (const auto info = server.describeWindow(id); info && info->frameId != id)
                ids.push_back(info->frameId);
        }
        const std::lock_guard lock(m_mutex);
        m_own = std::move(ids);
    }
    std::vector<uint32_t> ids() const
    {
        const std::lock_guard lock(m_mutex);
        std::vector<uint32_t> all = m_own;
        all.insert(all.end(), m_desktop.begin(), m_desktop.end());
        return all;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_own;
    std::vector<uint32_t> m_desktop;
};

RecordingService::RecordingService() : RecordingService(Setup{}) {}

RecordingService::RecordingService(Setup setup) : m_setup(std::move(setup)) {}

RecordingService::~RecordingService()
{
    // The writer queue finishes the file while it drains; nobody hears of it any more.
    if (m_isActive && !m_finishing)
        stop();
}

void RecordingService::start(std::optional<Rect> region, std::optional<Rect> screenFrame)
{
    if (m_isActive)
        return;
    m_isActive = true;
    m_finishing = false;
    m_cancelled = false;
    m_samples.clear();
    m_startedAt.reset();
    m_area.reset();
    const int generation = ++m_generation;

    // Screens are read here: the display server asks Qt on the GUI thread for them, and the
    // writer queue must never wait for the GUI thread.
    DisplayServer &server = DisplayServer::shared();
    const ScreenAccess access = server.access();
    std::optional<RecordingError> refused;
    if (!access.granted) {
        refused = RecordingError::denied(access.reason);
    } else {
        m_layout = ScreenLayout::fromPlatform(server.screens());
        m_area = RecordingArea::make(m_layout, region, screenFrame);
        if (!m_area)
            refused = RecordingError::noDisplay();
    }
    const bool withAudio = m_setup.recordSystemAudio ? m_setup.recordSystemAudio()
                                                     : recordingPreferences::recordSystemAudio();
    const bool desktopOut = m_setup.hideDesktopIcons ? m_setup.hideDesktopIcons()
                                                     : recordingPreferences::hideDesktopIcons();
    m_ownWindows.reset();
    if (!refused && server.providesWindowPixmaps()) {
        m_ownWindows = std::make_shared<OwnWindows>();
        m_ownWindows->refresh(server);
    }
    const std::optional<RecordingArea> area = m_area;
    const auto ownWindows = m_ownWindows;
    m_endsAt = std::make_shared<std::atomic<double>>(std::numeric_limits<double>::infinity());
    m_writerQueue.async([this, refused, area, ownWindows, withAudio, desktopOut, generation,
                         endsAt = m_endsAt] {
        Started outcome;
        if (refused) {
            outcome.error = refused;
        } else {
            outcome = startOnQueue(*area, ownWindows, withAudio, desktopOut, generation, endsAt);
        }
        QMetaObject::invokeMethod(
            this, [this, generation, outcome] { started(generation, outcome); },
            Qt::QueuedConnection);
    });
}

RecordingService::Started
RecordingService::startOnQueue(const RecordingArea &area, std::shared_ptr<OwnWindows> ownWindows,
                               bool withAudio, bool desktopOut, int generation,
                               std::shared_ptr<std::atomic<double>> endsAt)
{
    Started outcome;
    // A folder of the user's own that others may read is closed; anything else that is not
    // private refuses the recording, saying why.
    const auto folder =
        files::ensurePrivateFolder(AppSupport::recordings(), files::OpenFolder::close);
    if (!folder) {
        outcome.error = RecordingError::file(folder.error().message());
        return outcome;
    }
    const QString path = folder.value() + QStringLiteral("/pelto-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                         QStringLiteral(".mp4");
    if (auto created = files::createExclusive(path); !created) {
        outcome.error = RecordingError::file(created.error().message());
        return outcome;
    }
    // Without the mark the recording still runs; only a kill would then go unnamed.
    auto marker = RecordingMarker::place(path);
    if (!marker)
        DiagnosticLogger::log(QStringLiteral("Recording %1 is not marked as under way").arg(path));

    std::unique_ptr<SystemAudioCapture> audio;
    if (withAudio) {
        auto opened =
            m_setup.openAudio ? m_setup.openAudio() : SystemAudioCapture::openDefaultMonitor();
        if (opened)
            audio = std::move(opened).value();
        else
            DiagnosticLogger::log(QStringLiteral("Recording without system audio: ") +
                                  opened.error().message());
    }
    // In fragments, so that a kill leaves a file that plays up to a moment before it.
    MovieWriterSettings settings{path, area.width, area.height, audio != nullptr, true};
    auto writer = m_setup.openWriter ? m_setup.openWriter(settings) : MovieWriter::open(settings);
    if (!writer) {
        // Nothing was recorded into it; the name goes back unused.
        QFile::remove(path);
        outcome.error = RecordingError::media(writer.error());
        return outcome;
    }

    // A file that can no longer be written (a full disk) ends the recording at once, as a stop
    // would: the user hears why now, not when they stop a recording that has long been lost.
    auto session = std::make_shared<RecordingSession>(
        std::move(writer).value(), area.width, area.height,
        [this, generation](const MediaError &) { endByItself(generation, {}); });
    DisplayServer &server = DisplayServer::shared();
    RecordingStream::Settings streamSettings;
    streamSettings.nativeRect = area.nativeRect;
    streamSettings.frameInterval = m_setup.frameInterval;
    if (ownWindows) {
        if (desktopOut) {
            std::vector<uint32_t> desktop;
            for (const WindowInfo &window : server.windows()) {
                if (window.type == WindowType::desktop)
                    desktop.push_back(window.frameId ? window.frameId : window.id);
            }
            ownWindows->setDesktop(std::move(desktop));
        }
        streamSettings.leftOut = [ownWindows] { return ownWindows->ids(); };
    }
    RecordingStream::Handlers handlers;
    // The first grab is let in whenever it comes: a capture thread that a busy machine kept
    // from running until after the stop still makes a one-frame movie, not a failure.
    handlers.frame = [this, session, endsAt, first = true](const QImage &frame,
                                                           double time) mutable {
        if (time > endsAt->load() && !first)
            return;
        first = false;
        if (session->offerFrame(frame, time))
            m_writerQueue.async([session] { session->writePending(); });
    };
    handlers.audio = [this, session, endsAt](SystemAudioCapture::Chunk &&chunk) {
        if (chunk.time > endsAt->load())
            return;
        session->offerAudio(std::move(chunk));
        m_writerQueue.async([session] { session->writePending(); });
    };
    handlers.lost = [this, generation](const QString &reason) {
        endByItself(generation, QStringLiteral("Recording stopped: the screen could not be read "
                                               "for a second (") +
                                    reason + QLatin1Char(')'));
    };
    m_stream = std::make_unique<RecordingStream>(server, std::move(streamSettings),
                                                 std::move(audio), std::move(handlers));
    m_session = std::move(session);
    m_path = path;
    m_marker = std::move(marker);
    m_stream->start();
    return outcome;
}

void RecordingService::endByItself(int generation, const QString &why)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, why] {
            if (generation != m_generation || !m_isActive || m_finishing)
                return;
            if (!why.isEmpty())
                DiagnosticLogger::log(why);
            stop();
        },
        Qt::QueuedConnection);
}

void RecordingService::started(int generation, Started outcome)
{
    if (generation != m_generation)
        return;
    if (outcome.error) {
        m_isActive = false;
        m_area.reset();
        if (onFailed)
            onFailed(*outcome.error);
        return;
    }
    // A stop during the start: finishing is already queued behind the start and reports.
    if (m_cancelled)
        return;
    Scheduler &scheduler = Scheduler::shared();
    m_startedAt = scheduler.now();
    m_tick = scheduler.every(tickInterval, this, [this] { tick(); });
    m_sampler = scheduler.every(sampleInterval, this, [this] { sample(); });
    if (m_ownWindows)
        qApp->installEventFilter(this);
    if (onStarted)
        onStarted();
}

void RecordingService::tick()
{
    if (!m_startedAt)
        return;
    const double elapsed = Scheduler::shared().now() - *m_startedAt;
    if (elapsed >= maximumLength)
        stop();
    else if (m_ownWindows)
        m_ownWindows->refresh(DisplayServer::shared());
    if (onTick)
        onTick(elapsed);
}

void RecordingService::sample()
{
    if (!m_startedAt || !m_area)
        return;
    const double t = Scheduler::shared().now() - *m_startedAt;
    m_samples.push_back({t, m_area->videoPoint(pointerLocation())});
}

Point RecordingService::pointerLocation() const
{
    if (m_setup.pointerLocation)
        return m_setup.pointerLocation();
    // Qt's global points are the Quartz global space shifted by the primary screen's top.
    const QPoint qt = QCursor::pos();
    const CaptureScreen *main = m_layout.main();
    const double qtTop = main ? main->info.frame().minY() : 0.0;
    return Point(qt.x(), m_layout.primaryTop() - (qt.y() - qtTop));
}

bool RecordingService::eventFilter(QObject *watched, QEvent *event)
{
    // A window of ours that appears mid-recording is left out from its first frame on.
    if (event->type() == QEvent::Show && m_ownWindows && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        m_ownWindows->refresh(DisplayServer::shared());
    return false;
}

void RecordingService::stop()
{
    if (m_finishing)
        return;
    m_finishing = true;
    m_cancelled = true;
    m_tick.cancel();
    m_sampler.cancel();
    if (m_ownWindows)
        qApp->removeEventFilter(this);
    const int generation = m_generation;
    // A stop during the start lets the start's first frames in: a recording stopped at once
    // is a short file, not an empty one.
    if (m_startedAt && m_endsAt)
        m_endsAt->store(steadySeconds());
    const double endsAt = m_endsAt ? m_endsAt->load() : std::numeric_limits<double>::infinity();
    m_writerQueue.async([this, samples = m_samples, generation, endsAt]() mutable {
        Finished outcome = finishOnQueue(std::move(samples), endsAt);
        if (outcome.hadSession) {
            const std::lock_guard lock(m_unheardMutex);
            m_unheard = Unheard{outcome.path, outcome.error};
        }
        QMetaObject::invokeMethod(
            this, [this, generation, outcome] { finished(generation, outcome); },
            Qt::QueuedConnection);
    });
}

void RecordingService::nameLeftovers()
{
    m_writerQueue.async([] {
        const QString folder = AppSupport::recordings();
        // Only a folder that is private already is looked into; a recording's start closes or
        // refuses any other, and says so.
        if (!QFileInfo::exists(folder) || !files::ensurePrivateFolder(folder))
            return;
        for (const QString &movie : RecordingMarker::takeLeftovers(folder)) {
            const auto reader = MovieReader::open(movie);
            if (reader && reader.value()->hasVideo())
                DiagnosticLogger::log(QStringLiteral("An earlier run ended during a recording "
                                                     "(killed or crashed); what it recorded is "
                                                     "kept at %1")
                                          .arg(movie));
            else
                DiagnosticLogger::log(QStringLiteral("An earlier run ended during a recording "
                                                     "(killed or crashed) before any of it could "
                                                     "be kept; its file %1 does not play")
                                          .arg(movie));
        }
    });
}

void RecordingService::finishForQuit()
{
    if (m_isActive && !m_finishing)
        stop();
    // The outcome would open a window the quit is about to close.
    ++m_generation;
    m_writerQueue.drain();
    m_isActive = false;
    std::optional<Unheard> unheard;
    {
        const std::lock_guard lock(m_unheardMutex);
        unheard = std::exchange(m_unheard, std::nullopt);
    }
    // The review window will not open on it: the log is where the user finds it again.
    if (!unheard)
        return;
    if (unheard->path.isEmpty())
        DiagnosticLogger::log(QStringLiteral("Quitting ended a recording, and none of it could "
                                             "be kept: ") +
                              (unheard->error ? unheard->error->message() : QString()));
    else if (unheard->error)
        DiagnosticLogger::log(QStringLiteral("Quitting ended a recording; what was recorded is "
                                             "kept at %1, though finishing it failed: %2")
                                  .arg(unheard->path, unheard->error->message()));
    else
        DiagnosticLogger::log(
            QStringLiteral("Quitting ended a recording; it is kept at %1").arg(unheard->path));
}

RecordingService::Finished RecordingService::finishOnQueue(std::vector<CursorSample> samples,
                                                           double endsAt)
{
    Finished outcome;
    outcome.samples = std::move(samples);
    if (!m_session)
        return outcome;
    outcome.hadSession = true;
    m_stream->stop();
    const int missed = m_stream->missedMoments();
    m_stream.reset();
    const auto result =
        m_session->finish(std::isfinite(endsAt) ? std::optional<double>(endsAt) : std::nullopt);
    if (const int dropped = m_session->framesDropped(); dropped > 0 || missed > 0) {
        DiagnosticLogger::log(QStringLiteral("Recording lost %1 frames: %2 grabs came too late, "
                                             "%3 frames found the writer behind")
                                  .arg(missed + dropped)
                                  .arg(missed)
                                  .arg(dropped));
        FrameLoss::note(m_path,
                        FrameLoss{missed + dropped, m_session->framesWritten() + missed + dropped});
    }
    outcome.path = m_path;
    if (!result) {
        outcome.error = result.error();
        // A file without a single picture that plays is no recording (a disk that was full
        // from the start leaves it empty); nothing is lost by removing it.
        if (!m_session->keepsPictures()) {
            QFile::remove(m_path);
            outcome.path.clear();
        }
    } else if (const auto why = m_session->notMadeWhole()) {
        DiagnosticLogger::log(QStringLiteral("Recording %1 stays in fragments, as it was written, "
                                             "and plays whole; making it one piece failed: %2")
                                  .arg(m_path, why->message()));
    }
    if (!outcome.path.isEmpty()) {
        if (auto written = cursorSidecar::write(outcome.path, outcome.samples); !written)
            DiagnosticLogger::log(QStringLiteral("Cursor samples not written: ") +
                                  written.error().message());
    }
    m_session.reset();
    m_path.clear();
    m_marker.reset();
    return outcome;
}

void RecordingService::finished(int generation, Finished outcome)
{
    if (generation != m_generation)
        return;
    {
        const std::lock_guard lock(m_unheardMutex);
        m_unheard.reset();
    }
    m_isActive = false;
    if (!outcome.hadSession)
        return; // the start failed and said so
    AutoZoomEngine::shared().setSamples(std::move(outcome.samples));
    // No review opens on a file whose finishing failed: the log says where it is.
    if (outcome.error && !outcome.path.isEmpty())
        DiagnosticLogger::log(QStringLiteral("What was recorded is kept at %1, though finishing it "
                                             "failed: %2")
                                  .arg(outcome.path, outcome.error->message()));
    if (outcome.error) {
        if (onFailed)
            onFailed(*outcome.error);
    } else if (onStopped) {
        onStopped(outcome.path);
    }
}

} // namespace vintrel
