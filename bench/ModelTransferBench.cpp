// Speed of putting the on-device model in place: a 1 GiB file copied by the installer beside
// `cp` (on one file system, and from a memory file system to the disk), and downloaded from a
// local HTTP server beside `curl -o`, each pair on the same input in the same run. While the
// installer works, a probe on the GUI thread records the longest gap in its event loop, how
// much of a gap was the GUI thread's own work, and the growth of the resident memory.
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIDownloader.h"
#include "Intelligence/Model/LocalAIPreferences.h"

#include "Foundation/PreferenceStore.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <unistd.h>

using namespace vintrel;

namespace {

constexpr qint64 fileBytes = qint64(1) << 30;
const QString weights = QStringLiteral("model.safetensors");

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Flushes written data so one run's writeback does not slow the next.
void settle()
{
    ::sync();
}

struct Probe {
    double longestGapMs = 0;
    // The most processor time the GUI thread used between two ticks: a gap longer than this was
    // spent waiting, mostly for a processor that other programs held.
    double longestWorkMs = 0;
    qint64 residentGrowth = 0;
    // Processor time the GUI thread used, the probe's own ticks included.
    double guiBusyMs = 0;
};

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Runs the event loop until `done` holds, timing the gaps between 1 ms ticks.
Probe runLoopUntil(const std::function<bool()> &done)
{
    Probe probe;
    const qint64 before = residentBytes();
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double lastCpu = threadCpuMs();
    int ticks = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double cpu = threadCpuMs();
        probe.longestGapMs = std::max(probe.longestGapMs, (now - last) / 1e6);
        probe.longestWorkMs = std::max(probe.longestWorkMs, cpu - lastCpu);
        last = now;
        lastCpu = cpu;
        // Reading the process status costs time of its own, so it is sampled less often.
        if (++ticks % 16 == 0)
            probe.residentGrowth = std::max(probe.residentGrowth, residentBytes() - before);
        if (done())
            loop.quit();
    });
    tick.start(1);
    const double busyBefore = threadCpuMs();
    loop.exec();
    probe.guiBusyMs = threadCpuMs() - busyBefore;
    return probe;
}

struct Workspace {
    QTemporaryDir disk{QDir::tempPath() + QStringLiteral("/vintrel-bench-XXXXXX")};
    QTemporaryDir memory{QStringLiteral("/dev/shm/vintrel-bench-XXXXXX")};
    std::shared_ptr<PreferenceStore> store =
        std::make_shared<PreferenceStore>(disk.filePath(QStringLiteral("preferences.json")));
    testing::TestHttpServer server;

    Workspace()
    {
        PreferenceStore::setSharedForTesting(store);
        LocalAIPreferences::setModelsFolder(disk.filePath(QStringLiteral("Models")));
        writeSource(disk.filePath(QStringLiteral("source")));
        if (memory.isValid())
            writeSource(memory.filePath(QStringLiteral("source")));
        testing::TestHttpServer::Response response;
        response.bodySize = fileBytes;
        server.respond(QStringLiteral("/repo/resolve/rev/") + weights, response);
        settle();
    }

    static void writeSource(const QString &folder)
    {
        QDir().mkpath(folder);
        QFile file(folder + QLatin1Char('/') + weights);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray block(4 << 20, '\0');
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char((i * 131 + i / 4096) & 0xff);
        for (qint64 written = 0; written < fileBytes; written += block.size())
            file.write(block);
    }

    LocalAICatalog catalog() const
    {
        LocalAICatalog one = LocalAICatalog::standard();
        one.files = {{weights, fileBytes}};
        one.expectedBytes = fileBytes;
        one.repoID = QStringLiteral("repo");
        one.revision = QStringLiteral("rev");
        one.hubBase = server.url(QStringLiteral("/")).toString();
        return one;
    }
    QString installFolder() const
    {
        return catalog().installDirectory(LocalAIPreferences::modelsFolder());
    }
    QString peerTarget() const { return disk.filePath(QStringLiteral("peer.bin")); }
    void clearTargets() const
    {
        QDir(installFolder()).removeRecursively();
        QFile::remove(peerTarget());
        settle();
    }
};

Workspace &workspace()
{
    static Workspace instance;
    return instance;
}

// Best seconds per benchmark name, for the comparison printed at the end.
std::map<std::string, double> &bestSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}
std::map<std::string, Probe> &worstProbe()
{
    static std::map<std::string, Probe> probes;
    return probes;
}

void record(benchmark::State &state, const std::string &key, double seconds,
            const Probe *probe = nullptr)
{
    state.SetIterationTime(seconds);
    auto &best = bestSeconds()[key];
    best = best == 0 ? seconds : std::min(best, seconds);
    if (probe) {
        Probe &worst = worstProbe()[key];
        worst.longestGapMs = std::max(worst.longestGapMs, probe->longestGapMs);
        worst.longestWorkMs = std::max(worst.longestWorkMs, probe->longestWorkMs);
        worst.residentGrowth = std::max(worst.residentGrowth, probe->residentGrowth);
        worst.guiBusyMs = std::max(worst.guiBusyMs, probe->guiBusyMs);
        state.counters["ours_best_ms"] = best * 1e3;
        state.counters["longest_gap_ms"] = worst.longestGapMs;
        state.counters["longest_work_ms"] = worst.longestWorkMs;
        state.counters["rss_growth_MiB"] = double(worst.residentGrowth) / (1 << 20);
    }
}

void recordPeer(benchmark::State &state, const std::string &key, double seconds)
{
    auto &best = bestSeconds()[key];
    best = best == 0 ? seconds : std::min(best, seconds);
    state.counters[key + "_best_ms"] = best * 1e3;
}

QString sourceFolder(bool fromMemory)
{
    Workspace &w = workspace();
    return (fromMemory ? w.memory : w.disk).filePath(QStringLiteral("source"));
}

// Seconds `cp` takes for the same file into the same file system as the installer's target.
double cpSeconds(const QString &source)
{
    Workspace &w = workspace();
    w.clearTargets();
    QElapsedTimer timer;
    timer.start();
    const int code = QProcess::execute(QStringLiteral("cp"), {source, w.peerTarget()});
    return code == 0 ? timer.nsecsElapsed() / 1e9 : -1;
}

// Seconds `curl -o` takes for the same download from the same server.
double curlSeconds(const QString &curl)
{
    Workspace &w = workspace();
    w.clearTargets();
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(curl, {QStringLiteral("-s"), QStringLiteral("-o"), w.peerTarget(),
                         w.catalog().resolveURL(weights).toString()});
    process.waitForFinished(600000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const bool whole = process.exitCode() == 0 && QFileInfo(w.peerTarget()).size() == fileBytes;
    return whole ? seconds : -1;
}

// One installer run: a copy from `source`, or a download when `source` is empty.
std::optional<std::pair<double, Probe>> installerRun(const QString &source, QString &error)
{
    Workspace &w = workspace();
    w.clearTargets();
    LocalAIDiscovery discovery(
        LocalAIDiscovery::Setup{w.catalog(), [](const QString &, const std::atomic<bool> &) {
                                    return std::optional<QString>();
                                }});
    LocalAIDownloader::Setup setup;
    setup.catalog = w.catalog();
    setup.discovery = &discovery;
    setup.allowLoopbackHttp = true;
    LocalAIDownloader downloader(setup);
    QElapsedTimer timer;
    timer.start();
    if (source.isEmpty())
        downloader.start();
    else
        downloader.copyFromExisting(source);
    const Probe probe = runLoopUntil([&] { return !downloader.isBusy(); });
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (downloader.phase().kind() != LocalAIPhase::Kind::downloaded) {
        error = downloader.phase().message();
        return std::nullopt;
    }
    return std::pair{seconds, probe};
}

// Each iteration runs the installer and then the peer on the same input, so both meet the
// same state of the machine; the manual time is the installer's.
void BM_Copy1GiB(benchmark::State &state)
{
    Workspace &w = workspace();
    const bool fromMemory = state.range(0) == 1;
    if (fromMemory && !w.memory.isValid()) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    const QString key = fromMemory ? QStringLiteral("memory") : QStringLiteral("disk");
    for (auto _ : state) {
        QString error;
        const auto ours = installerRun(sourceFolder(fromMemory), error);
        const double peer = cpSeconds(sourceFolder(fromMemory) + QLatin1Char('/') + weights);
        if (!ours || peer < 0) {
            state.SkipWithError(ours ? "cp failed" : error.toStdString().c_str());
            return;
        }
        record(state, ("copy/" + key).toStdString(), ours->first, &ours->second);
        recordPeer(state, ("cp/" + key).toStdString(), peer);
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
}
BENCHMARK(BM_Copy1GiB)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Download1GiB(benchmark::State &state)
{
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    for (auto _ : state) {
        QString error;
        const auto ours = installerRun(QString(), error);
        const double peer = curl.isEmpty() ? 0 : curlSeconds(curl);
        if (!ours || peer < 0) {
            state.SkipWithError(ours ? "curl failed" : error.toStdString().c_str());
            return;
        }
        record(state, "download", ours->first, &ours->second);
        if (peer > 0)
            recordPeer(state, "curl", peer);
    }
    state.SetBytesProcessed(state.iterations() * fileBytes);
}
BENCHMARK(BM_Download1GiB)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same probe while nothing else runs in the process: the scheduling noise of the machine,
// which the gaps above include.
void BM_IdleLoopBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const Probe probe = runLoopUntil([&] { return timer.elapsed() >= 2000; });
        record(state, "idle", timer.nsecsElapsed() / 1e9, &probe);
    }
}
BENCHMARK(BM_IdleLoopBaseline)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void printComparison(const char *what, const std::string &ours, const std::string &peer,
                     const char *peerName)
{
    const double a = bestSeconds()[ours];
    const double b = bestSeconds()[peer];
    if (a <= 0 || b <= 0)
        return;
    const Probe &probe = worstProbe()[ours];
    const double mib = double(fileBytes) / (1 << 20);
    std::printf("%s: ours %.0f MiB/s, %s %.0f MiB/s, ours / %s = %.2f (target >= 0.90); "
                "longest GUI gap %.1f ms (target <= 16), longest GUI work between ticks %.1f ms; "
                "memory growth %.1f MiB (target < 16); GUI thread busy %.0f ms in the slowest "
                "run\n",
                what, mib / a, peerName, mib / b, peerName, b / a, probe.longestGapMs,
                probe.longestWorkMs, double(probe.residentGrowth) / (1 << 20), probe.guiBusyMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Idle event loop: longest gap %.1f ms, longest GUI work between ticks %.1f ms, "
                "GUI thread busy %.0f ms in 2 s\n",
                worstProbe()["idle"].longestGapMs, worstProbe()["idle"].longestWorkMs,
                worstProbe()["idle"].guiBusyMs);
    printComparison("Copy 1 GiB, same file system", "copy/disk", "cp/disk", "cp");
    printComparison("Copy 1 GiB, memory to disk", "copy/memory", "cp/memory", "cp");
    printComparison("Download 1 GiB from 127.0.0.1", "download", "curl", "curl");
    PreferenceStore::setSharedForTesting(nullptr);
    return 0;
}
