#pragma once

#include "Foundation/Scheduler.h"
#include "Foundation/SerialQueue.h"
#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIInstallCopy.h"
#include "Intelligence/Model/LocalAIPhase.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vintrel {

class LocalAIDiscovery;
class ModelFetchWorker;

// The one installer of the on-device model. It downloads the catalogue's files one by one from
// the model hub, or copies a complete install found elsewhere, into the install folder of the
// models folder read when the run begins; it publishes its state as a LocalAIPhase, cancels,
// and removes the install.
//
// Lives on the GUI thread; every member is called there and returns at once. Downloads run on
// a network thread of their own, copies and removals on a file queue; their reports come back
// queued. Each run and each file download carries an id, and a report for anything but the
// current one changes nothing, so a late report of a replaced or cancelled run can neither
// move the phase nor disturb a newer run. Resuming is per file: a file already in place at its
// exact size is never fetched again.
class LocalAIDownloader : public QObject {
    Q_OBJECT
public:
    // Longest wait for more data of a file, and longest time for a whole file, in seconds.
    static constexpr double stallLimit = 60;
    static constexpr double fileLimit = 21600;

    struct Setup {
        // None: the shared catalogue at construction.
        std::optional<LocalAICatalog> catalog;
        // Null members mean the shared ones.
        Scheduler *scheduler = nullptr;
        LocalAIDiscovery *discovery = nullptr;
        // Tests only: files may come over plain HTTP from 127.0.0.1.
        bool allowLoopbackHttp = false;
        // Empty: LocalAIInstallCopy::copy. Runs on the file queue.
        std::function<Result<Done, LocalAIError>(
            const LocalAICatalog &, const QString &from, const QString &to,
            const LocalAIInstallCopy::Progress &, const std::atomic<bool> &cancelled)>
            copy;
    };

    explicit LocalAIDownloader(QObject *parent = nullptr);
    explicit LocalAIDownloader(Setup setup, QObject *parent = nullptr);
    ~LocalAIDownloader() override;

    static LocalAIDownloader &shared();
    // Null brings back a default one, made on next use.
    static void setSharedForTesting(std::shared_ptr<LocalAIDownloader> downloader);

    const LocalAIPhase &phase() const { return m_phase; }
    // Downloading or copying.
    bool isBusy() const { return m_phase.isBusy(); }
    // A removal waits for stopped work to end, or runs.
    bool isRemoving() const { return m_removal.has_value() || m_removing; }
    const LocalAICatalog &catalog() const { return m_catalog; }

    // Sets the phase from the disk (`downloaded` or `idle`) unless a transfer runs.
    void refresh();
    // Starts a download unless a transfer or removal runs; `downloaded` at once when the model
    // is already installed.
    void start();
    // Starts copying the complete install in `source`; `downloaded` at once when the model is
    // installed. The install folder itself as `source` copies nothing and leaves the phase
    // as the disk says.
    void copyFromExisting(const QString &source);
    // Stops whatever runs; a running transfer's phase becomes `idle`.
    void cancel();
    // Cancels, then deletes the install folder once the stopped work has ended, and restarts
    // the discovery; `failed` when the deletion fails.
    void remove();

signals:
    void phaseChanged(const LocalAIPhase &phase);

private:
    struct Run;

    void setPhase(const LocalAIPhase &phase);
    bool beginRun(bool download);
    void fetchNext();
    void fetchProgressed(quint64 id, qint64 written, qint64 total);
    void fetchFinished(quint64 id, const Result<Done, LocalAIError> &result);
    void checkStall(quint64 id);
    void timeOut(quint64 id);
    void copyProgressed(quint64 runId, double fraction);
    void copyFinished(quint64 runId, const Result<Done, LocalAIError> &result);
    void endRun(std::optional<LocalAIPhase> phase);
    void jobEnded();
    void removeWhenStopped();
    bool isCurrentFetch(quint64 id) const;

    const LocalAICatalog m_catalog;
    Scheduler &m_scheduler;
    LocalAIDiscovery *const m_discovery;
    const bool m_allowLoopbackHttp;
    const decltype(Setup::copy) m_copy;
    LocalAIPhase m_phase;
    std::unique_ptr<Run> m_run;
    quint64 m_nextId = 0;
    // Work handed to a worker whose end has not been reported yet, current or not.
    int m_jobsInFlight = 0;
    // The models folder whose install waits to be removed.
    std::optional<QString> m_removal;
    bool m_removing = false;
    std::unique_ptr<ModelFetchWorker> m_fetcher;
    // Declared last: it drains (a cancelled copy ends at its next chunk) before the rest goes.
    SerialQueue m_files{QStringLiteral("app.pelto.capture.model")};
};

} // namespace vintrel
