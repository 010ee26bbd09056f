#pragma once

#include "AIContract/PeltoAIRecords.h"
#include "Foundation/Image.h"
#include "Foundation/Scheduler.h"
#include "Intelligence/Recognition/CaptureIntelligencePhase.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

class PeltoAIAnnotationClient;

// Gives each new capture a title and a summary from the AI annotation service: recognises its
// text, reduces it to a JPEG, notes the active window's application, asks the service and
// hands the reply to the application. At most one run is current; a new capture supersedes
// the previous run (its task stops and the service hears a cancel), and a result of a
// superseded run is dropped. Failures show only in `phase` and one log line.
// Lives on the GUI thread.
class CaptureIntelligence : public QObject {
    Q_OBJECT
public:
    // What the application model offers the pipeline; the application sets them.
    struct AppHooks {
        // Whether a screen recording runs; null reads as no recording.
        std::function<bool()> isRecording;
        // Takes the reply of a finished run for the capture it names.
        std::function<void(const QUuid &shotID, const PeltoAIGenerateResponse &)> applyAIMetadata;
    };
    struct Setup {
        PeltoAIAnnotationClient *client = nullptr; // null: the shared client
    };

    CaptureIntelligence(); // the shared collaborators
    explicit CaptureIntelligence(Setup setup, QObject *parent = nullptr);
    ~CaptureIntelligence() override;

    void setAppHooks(AppHooks hooks) { m_hooks = std::move(hooks); }

    // Starts naming a new capture when the gate lets it through: naming and the installed
    // model switched on, a local model server that offers the model (LocalAIHardware), and
    // no recording running while naming pauses for recordings. A refused capture changes
    // nothing, and a run of an earlier capture carries on.
    void enqueue(const QUuid &shotID, const Image &image);

    const CaptureIntelligencePhase &phase() const { return m_phase; }
    bool isRunning() const { return m_phase.kind() == CaptureIntelligencePhase::Kind::running; }
    bool isRunning(const QUuid &captureID) const
    {
        return m_phase == CaptureIntelligencePhase::running(captureID);
    }
    // The reply of the most recent successful run; cleared when a new run starts.
    const std::optional<PeltoAIGenerateResponse> &latest() const { return m_latest; }
    // `latest` when it names `captureID`, so that a view of one capture never shows another
    // capture's title.
    std::optional<PeltoAIGenerateResponse> latestFor(const QUuid &captureID) const;

    // Calls `done` once nothing runs any more (a failed phase counts as idle) or the timeout
    // has passed, checking every 120 ms through the scheduler; at once when nothing runs.
    // The wait ends without calling `done` when `waiter` is destroyed or the returned task is
    // cancelled.
    ScheduledTask waitUntilIdle(QObject *waiter, std::function<void()> done,
                                double timeoutSeconds = 90);

    // The capture as JPEG (quality 0.82), reduced so that its longer pixel edge is at most
    // `maxEdge`, never enlarged; nothing for an image that cannot be encoded.
    static std::optional<QByteArray> jpegData(const Image &image, int maxEdge);
    // "app: " and the class of the active window; empty when there is none.
    static QString frontmostContext();

    // Puts the coordinator in a state without a run, for tests of the views that watch it.
    void setStateForTesting(CaptureIntelligencePhase phase,
                            std::optional<PeltoAIGenerateResponse> latest)
    {
        setLatest(std::move(latest));
        setPhase(std::move(phase));
    }

    static CaptureIntelligence &shared();
    static void setSharedForTesting(std::shared_ptr<CaptureIntelligence> intelligence);

signals:
    void phaseChanged();
    void latestChanged();

private:
    // One naming run, as far as it may still be stopped.
    struct Run {
        QUuid captureID;
        bool cancelled = false;
    };

    bool shouldRun() const;
    void cancel();
    void setPhase(CaptureIntelligencePhase phase);
    void setLatest(std::optional<PeltoAIGenerateResponse> latest);
    PeltoAIAnnotationClient &client() const;

    void start(std::shared_ptr<Run> run, const Image &image, const QString &modelDirectory,
               const QByteArray &jpeg, const QString &sourceContext);
    void generate(std::shared_ptr<Run> run, PeltoAIGenerateRequest request);
    bool isActive(const Run &run) const { return m_activeCaptureID == run.captureID; }
    void cancellationPath(const Run &run);
    void failurePath(const Run &run, const QString &message);

    const Setup m_setup;
    AppHooks m_hooks;
    CaptureIntelligencePhase m_phase = CaptureIntelligencePhase::idle();
    std::optional<PeltoAIGenerateResponse> m_latest;
    std::shared_ptr<Run> m_task;
    std::optional<QUuid> m_activeCaptureID;
};

} // namespace vintrel
