/*
 * Runs installs one at a time as a Run, which `beginRun` creates after stopping and forgetting any
 * earlier one. A download walks the catalogue in `fetchNext`, counts files already in place, hands
 * one file at a time to ModelFetchWorker and arms a stall timer and a per-file timer keyed by the
 * fetch id. `fetchFinished` adds the file and calls `fetchNext` again until the files run out. A
 * copy hands the whole job to the copy function on `m_files` and gets throttled fraction reports
 * back. `m_jobsInFlight` counts handed-out work until its end report, and a removal waits for it
 * to reach zero.
 */
#include "Intelligence/Model/LocalAIDownloader.h"

#include "Foundation/Background.h"
#include "Foundation/Brand.h"
#include "Foundation/SharedInstance.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIInstallCopy.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/Model/ModelFetchWorker.h"
#include "Intelligence/Model/ModelFiles.h"
#include "Intelligence/Model/ProgressThrottle.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace vintrel {

namespace {

// One slot for the process, built on first call; its factory makes a LocalAIDownloader with the
// default setup.
SharedInstance<LocalAIDownloader> &localAIDownloaderSlot()
{
    static SharedInstance<LocalAIDownloader> instance(
        [] { return std::make_shared<LocalAIDownloader>(); });
    return instance;
}

// Creates `path` with any missing folders above it.
Result<Done, LocalAIError> makeFolder(const QString &path)
{
    // An existing folder counts as made, so repeated runs do not fail here.
    if (QFileInfo(path).isDir() || QDir().mkpath(path))
        return Done{};
    // mkpath keeps the reason to itself; one more try of the last step recovers it.
    const int error = ::mkdir(QFile::encodeName(path).constData(), 0755) == 0 ? 0 : errno;
    // The retry only makes the last component, so a missing parent shows as ENOENT; if the retry
    // itself succeeds, the folder exists and that is enough.
    if (error == 0)
        return Done{};
    return LocalAIError::fileFailed(
        QT_TRANSLATE_NOOP("LocalAIError", "Could not create the folder “%1”: %2"), path, error);
}

// `canonicalFilePath` resolves links but is empty for a path that does not exist; the fallback
// still gives two spellings of a missing folder one form, e.g. "/a/b/../c" becomes "/a/c".
QString realPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// The latest copy fraction, shared with the report waiting in the queue.
struct CopyProgress {
    // Written by the copy worker and read by the queued call on the GUI thread; that call reads
    // the latest value, not the one current when it was posted.
    std::atomic<double> fraction{0};
    ProgressThrottle throttle;
};

} // namespace

struct LocalAIDownloader::Run {
    // Drawn from `m_nextId`, the same counter as the fetch ids, so a run id never equals a fetch
    // id.
    quint64 id = 0;
    bool download = true;
    QString modelsFolder;
    QString installFolder;
    // Shared with each fetch and with the copy worker, so the flag outlives the Run that `endRun`
    // or `cancel` resets.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    // Catalogue bytes finished, skipped or fetched.
    qint64 done = 0;
    // Index into `m_catalog.files` of the first file not yet counted in `done`.
    std::size_t next = 0;
    // The file download in flight, if any.
    quint64 fetchId = 0;
    // The catalogue size of the file in flight; it is added to `done` on success, whatever the
    // worker reports.
    qint64 fetchBytes = 0;
    // Scheduler time of the last progress report; `checkStall` measures quiet time from it.
    double lastData = 0;
    // Both timer callbacks carry the fetch id, so a timer that outlives its fetch finds it no
    // longer current and does nothing.
    ScopedTask stallTimer;
    ScopedTask fileTimer;
};

LocalAIDownloader::LocalAIDownloader(QObject *parent) : LocalAIDownloader(Setup(), parent) {}

LocalAIDownloader::LocalAIDownloader(Setup setup, QObject *parent)
    : QObject(parent), m_catalog(setup.catalog.value_or(LocalAICatalog::shared())),
      m_scheduler(setup.scheduler ? *setup.scheduler : Scheduler::shared()),
      m_discovery(setup.discovery), m_allowLoopbackHttp(setup.allowLoopbackHttp),
      m_copy(setup.copy ? std::move(setup.copy) : &LocalAIInstallCopy::copy)
{
    // The worker's reports arrive through these sinks; each one is checked against the current
    // fetch id before it is used.
    m_fetcher = std::make_unique<ModelFetchWorker>(
        this, ModelFetchWorker::Sinks{[this](quint64 id, qint64 written, qint64 total) {
                                          fetchProgressed(id, written, total);
                                      },
                                      [this](quint64 id, const Result<Done, LocalAIError> &result) {
                                          fetchFinished(id, result);
                                      }});
    // The first phase comes from the disk: `downloaded` or `idle`.
    refresh();
}

LocalAIDownloader::~LocalAIDownloader()
{
    // A copy in progress stops at its next chunk, so the file queue drains quickly.
    cancel();
}

LocalAIDownloader &LocalAIDownloader::shared()
{
    return localAIDownloaderSlot().get();
}

void LocalAIDownloader::setSharedForTesting(std::shared_ptr<LocalAIDownloader> downloader)
{
    localAIDownloaderSlot().replace(std::move(downloader));
}

void LocalAIDownloader::setPhase(const LocalAIPhase &phase)
{
    // Equal phases are not emitted again, so a listener sees only real changes.
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(m_phase);
}

void LocalAIDownloader::refresh()
{
    if (isBusy())
        return;
    setPhase(m_catalog.isInstalled(LocalAIPreferences::modelsFolder()) ? LocalAIPhase::downloaded()
                                                                       : LocalAIPhase::idle());
}

// On any failure no run is kept, because `m_run` was reset first and the new Run is dropped. A
// copy shows `copying(0)` before the folder is made; a download shows `downloading(0)` only after
// it.
bool LocalAIDownloader::beginRun(bool download)
{
    // The run that this one replaces stops and is forgotten: its reports no longer count.
    if (m_run)
        m_run->cancelled->store(true);
    m_run.reset();
    auto run = std::make_unique<Run>();
    run->id = ++m_nextId;
    run->download = download;
    // The models folder is read once per run, so a preference change during the run does not move
    // its target.
    run->modelsFolder = LocalAIPreferences::modelsFolder();
    run->installFolder = m_catalog.installDirectory(run->modelsFolder);
    if (!download)
        setPhase(LocalAIPhase::copying(0));
    auto made = makeFolder(run->installFolder);
    if (!made) {
        setPhase(LocalAIPhase::failed(made.error().message()));
        return false;
    }
    if (download)
        setPhase(LocalAIPhase::downloading(0));
    m_run = std::move(run);
    return true;
}

void LocalAIDownloader::start()
{
    if (isBusy() || isRemoving())
        return;
    if (m_catalog.isInstalled(LocalAIPreferences::modelsFolder())) {
        setPhase(LocalAIPhase::downloaded());
        return;
    }
    if (beginRun(true))
        fetchNext();
}

void LocalAIDownloader::fetchNext()
{
    Run &run = *m_run;
    // Clamped to 1 so that an empty catalogue does not divide by zero.
    const double total = double(std::max<qint64>(m_catalog.expectedBytes, 1));
    while (run.next < m_catalog.files.size()) {
        // `cancel` may have raised the flag between reports; nothing more is started then.
        if (run.cancelled->load())
            return;
        const LocalAIModelFile &file = m_catalog.files[run.next];
        const QString destination = run.installFolder + QLatin1Char('/') + file.name;
        // A link or anything but a regular file of the exact size is fetched again.
        if (modelfiles::entrySize(destination) == file.bytes) {
            // Example: expectedBytes 1000 and a first file of 400 already in place gives done 400
            // and `downloading(0.4)`.
            run.done += file.bytes;
            ++run.next;
            setPhase(LocalAIPhase::downloading(std::min(1.0, double(run.done) / total)));
            continue;
        }
        // Only one file is in flight; the loop returns here and `fetchFinished` resumes it.
        ModelFetch fetch;
        fetch.id = ++m_nextId;
        fetch.url = m_catalog.resolveURL(file.name);
        fetch.destination = destination;
        fetch.fileName = file.name;
        fetch.expectedBytes = file.bytes;
        fetch.userAgent = Brand::userAgent().toUtf8();
        fetch.allowLoopbackHttp = m_allowLoopbackHttp;
        fetch.cancelled = run.cancelled;
        run.fetchId = fetch.id;
        run.fetchBytes = file.bytes;
        run.lastData = m_scheduler.now();
        const quint64 id = fetch.id;
        // The stall timer is re-armed by `checkStall`; the file timer is a hard limit of
        // `fileLimit`, 21600 s or six hours per file.
        run.stallTimer = m_scheduler.after(stallLimit, this, [this, id] { checkStall(id); });
        run.fileTimer = m_scheduler.after(fileLimit, this, [this, id] { timeOut(id); });
        // Counted until this fetch's finished report calls `jobEnded`, even if the run has been
        // replaced by then.
        ++m_jobsInFlight;
        m_fetcher->start(std::move(fetch));
        return;
    }
    // Every file has been counted, but the disk is asked once more; anything short of a complete
    // install fails.
    endRun(m_catalog.isInstalled(run.modelsFolder)
               ? LocalAIPhase::downloaded()
               : LocalAIPhase::failed(tr("The download finished incomplete.")));
}

bool LocalAIDownloader::isCurrentFetch(quint64 id) const
{
    // Ids start at 1, so a run with no fetch in flight (`fetchId` 0) matches no report.
    return m_run && m_run->download && m_run->fetchId == id && id != 0;
}

void LocalAIDownloader::fetchProgressed(quint64 id, qint64 written, qint64 total)
{
    if (!isCurrentFetch(id))
        return;
    Run &run = *m_run;
    // Any report, even one without a total, counts as data for the stall watch.
    run.lastData = m_scheduler.now();
    // After a cancel the phase is no longer `downloading`, so a late report cannot bring it back.
    if (total <= 0 || m_phase.kind() != LocalAIPhase::Kind::downloading)
        return;
    const double fraction = double(written) / double(total);
    // The worker's fraction is scaled to the catalogue size. Example: fetchBytes 600 with 300 of
    // 600 written gives arrived 300; with done 400 and expectedBytes 1000 the phase is 0.7.
    const auto arrived = static_cast<qint64>(std::trunc(double(run.fetchBytes) * fraction));
    setPhase(LocalAIPhase::downloading(std::min(
        1.0, double(run.done + arrived) / double(std::max<qint64>(m_catalog.expectedBytes, 1)))));
}

void LocalAIDownloader::fetchFinished(quint64 id, const Result<Done, LocalAIError> &result)
{
    // Runs before the id check so that every end report is counted down, stale or not.
    jobEnded();
    if (!isCurrentFetch(id))
        return;
    Run &run = *m_run;
    // Cleared so that a later `cancel` has no fetch to abort.
    run.fetchId = 0;
    run.stallTimer.cancel();
    run.fileTimer.cancel();
    if (!result) {
        // A stopped run's error is its cancellation, never a failure.
        if (result.error().kind == LocalAIError::Kind::cancelled || run.cancelled->load())
            return;
        endRun(LocalAIPhase::failed(result.error().message()));
        return;
    }
    run.done += run.fetchBytes;
    ++run.next;
    setPhase(LocalAIPhase::downloading(
        std::min(1.0, double(run.done) / double(std::max<qint64>(m_catalog.expectedBytes, 1)))));
    fetchNext();
}

void LocalAIDownloader::checkStall(quint64 id)
{
    if (!isCurrentFetch(id))
        return;
    Run &run = *m_run;
    const double quiet = m_scheduler.now() - run.lastData;
    if (quiet >= stallLimit) {
        timeOut(id);
        return;
    }
    run.stallTimer = m_scheduler.after(stallLimit - quiet, this, [this, id] { checkStall(id); });
}

void LocalAIDownloader::timeOut(quint64 id)
{
    // The abort makes the worker send a finished report later; `jobEnded` still counts it, and
    // `isCurrentFetch` ignores it because `endRun` has reset the run.
    if (!isCurrentFetch(id))
        return;
    m_fetcher->abort(id);
    endRun(LocalAIPhase::failed(LocalAIError::timedOut().message()));
}

void LocalAIDownloader::copyFromExisting(const QString &source)
{
    if (isBusy() || isRemoving())
        return;
    const QString modelsFolder = LocalAIPreferences::modelsFolder();
    if (m_catalog.isInstalled(modelsFolder)) {
        setPhase(LocalAIPhase::downloaded());
        return;
    }
    // The install folder itself is nothing to copy from; being incomplete (it is, or the
    // test above would have answered), it must not be reported as installed.
    if (realPath(source) == realPath(m_catalog.installDirectory(modelsFolder))) {
        refresh();
        return;
    }
    if (!beginRun(false))
        return;
    Run &run = *m_run;
    // Shared between the worker's report lambda and each queued call it posts.
    const auto progress = std::make_shared<CopyProgress>();
    // Counted until `copyFinished` calls `jobEnded`.
    ++m_jobsInFlight;
    background::run(
        m_files, this,
        [this, copy = m_copy, catalog = m_catalog, source, target = run.installFolder,
         runId = run.id, cancelled = run.cancelled, progress](std::stop_token token) {
            // Nobody waits any more once this object goes: stop as a cancel would.
            const std::stop_callback stop(token, [cancelled] { cancelled->store(true); });
            // The fraction is always stored, but a queued call is posted only when the throttle
            // allows; `delivered` tells the throttle that the call has arrived.
            const auto report = [&](double fraction) {
                progress->fraction = fraction;
                if (!progress->throttle.shouldPost())
                    return;
                // With this object as the context, the call runs on the GUI thread, and
                // `copyProgressed` checks the run id there.
                QMetaObject::invokeMethod(
                    this,
                    [this, runId, progress] {
                        progress->throttle.delivered();
                        copyProgressed(runId, progress->fraction);
                    },
                    Qt::QueuedConnection);
            };
            return copy(catalog, source, target, report, *cancelled);
        },
        [this, runId = run.id](Result<Done, LocalAIError> result) { copyFinished(runId, result); });
}

void LocalAIDownloader::copyProgressed(quint64 runId, double fraction)
{
    // Reports from a replaced run, or that arrive after the phase left `copying`, change nothing.
    if (!m_run || m_run->id != runId || m_phase.kind() != LocalAIPhase::Kind::copying)
        return;
    setPhase(LocalAIPhase::copying(fraction));
}

void LocalAIDownloader::copyFinished(quint64 runId, const Result<Done, LocalAIError> &result)
{
    // Runs before the id check so that a stale copy still counts down and can release a waiting
    // removal.
    jobEnded();
    if (!m_run || m_run->id != runId)
        return;
    const Run &run = *m_run;
    if (run.cancelled->load() || (!result && result.error().kind == LocalAIError::Kind::cancelled))
        return;
    if (!result) {
        endRun(LocalAIPhase::failed(result.error().message()));
        return;
    }
    // Success of the copy function alone is not trusted; the disk must show a complete install.
    if (!m_catalog.isInstalled(run.modelsFolder)) {
        endRun(LocalAIPhase::failed(tr("The copy finished incomplete.")));
        return;
    }
    endRun(LocalAIPhase::downloaded());
    (m_discovery ? *m_discovery : LocalAIDiscovery::shared()).clearFound();
}

void LocalAIDownloader::endRun(std::optional<LocalAIPhase> phase)
{
    m_run.reset();
    if (phase)
        setPhase(*phase);
}

void LocalAIDownloader::cancel()
{
    // Resetting the run makes every later report stale; the jobs still count in `m_jobsInFlight`
    // until they report their end.
    if (m_run) {
        m_run->cancelled->store(true);
        if (m_run->fetchId != 0)
            m_fetcher->abort(m_run->fetchId);
        m_run.reset();
    }
    // Only a transfer's phase becomes `idle`; `downloaded` and `failed` stay.
    if (isBusy())
        setPhase(LocalAIPhase::idle());
}

void LocalAIDownloader::remove()
{
    cancel();
    // The folder is read now, so a preference change while waiting does not redirect the deletion.
    m_removal = LocalAIPreferences::modelsFolder();
    removeWhenStopped();
}

void LocalAIDownloader::jobEnded()
{
    --m_jobsInFlight;
    removeWhenStopped();
}

void LocalAIDownloader::removeWhenStopped()
{
    // Deleting while a stopped worker still writes could let it recreate what was removed,
    // so the removal waits until every handed-out job has reported its end.
    if (!m_removal || m_removing || m_jobsInFlight > 0)
        return;
    // Takes the pending folder and clears it; `m_removing` then keeps a second call from starting
    // another deletion.
    const QString modelsFolder = *std::exchange(m_removal, std::nullopt);
    m_removing = true;
    background::run(
        m_files, this,
        [catalog = m_catalog, modelsFolder] { return catalog.removeInstall(modelsFolder); },
        [this](Result<Done, LocalAIError> removed) {
            m_removing = false;
            if (!removed) {
                setPhase(LocalAIPhase::failed(removed.error().message()));
                return;
            }
            // `start` and `copyFromExisting` refuse while removing, so normally no transfer runs
            // here. The discovery restarts so that a copy elsewhere can be offered again.
            if (!isBusy())
                setPhase(LocalAIPhase::idle());
            (m_discovery ? *m_discovery : LocalAIDiscovery::shared()).restart();
        });
}

} // namespace vintrel
