/*
 * Tests that drive LocalAIDownloader against a local TestHttpServer, which serves each file of a
 * small catalogue at its hub path, while a ManualScheduler advances time by hand so the stall and
 * file limits can be hit exactly. The fixture builds one downloader lazily on the first
 * downloader() call, records every phaseChanged emission in m_phases, and counts discovery scans
 * through the discovery callback. Each test then checks the phases, the request count per file
 * path, which catalogue files remain in the install folder, and whether any "VintrelModel-*"
 * temporary file is left. The stall helpers hold the weights (file 5) after their first kilobyte,
 * so a run can be caught partway through.
 */
#include "Intelligence/Model/LocalAIDownloader.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "Intelligence/Model/LocalAIHardware.h"

#include "Foundation/Brand.h"
#include "ModelTestEnvironment.h"
#include "support/DrainEvents.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace vintrel;
using namespace vintrel::testing;
using Kind = LocalAIPhase::Kind;
using Response = TestHttpServer::Response;

namespace {

class LocalAIDownloaderTest : public ::testing::Test {
protected:
    // Members start in declaration order, so m_server already exists when its URL feeds
    // smallCatalog. Moving m_catalog above m_server would hand it an unconstructed server.
    LocalAIDownloaderTest()
        : m_catalog(smallCatalog(m_server.url("/").toString())),
          m_scheduler(std::make_shared<ManualScheduler>()),
          m_discovery(LocalAIDiscovery::Setup{m_catalog,
                                              [this](const QString &, const std::atomic<bool> &) {
                                                  // The scan never finds a copy; it only counts calls,
                                                  // so tests can see whether and when a search was
                                                  // restarted.
                                                  ++m_scans;
                                                  return std::optional<QString>();
                                              }})
    {
        // Every catalogue file is answered in full by default, so a test overrides only the one
        // response it wants to fault.
        for (const LocalAIModelFile &file : m_catalog.files)
            m_server.respond(urlPath(file.name),
                             Response::withBody(modelFileContent(file.name, file.bytes)));
    }
    // The Apple Silicon override is process-wide, so it is reset here to keep it from reaching
    // later tests.
    ~LocalAIDownloaderTest() override { LocalAIHardware::setAppleSiliconForTesting(std::nullopt); }

    // The setup argument counts only on the first call; later calls return the same downloader and
    // ignore it. Catalogue, scheduler, discovery and loopback permission are always overwritten
    // with the fixture's own.
    LocalAIDownloader &downloader(LocalAIDownloader::Setup setup = {})
    {
        if (!m_downloader) {
            setup.catalog = m_catalog;
            setup.scheduler = m_scheduler.get();
            setup.discovery = &m_discovery;
            // Lets the downloader accept the loopback http URLs that the test server hands out.
            setup.allowLoopbackHttp = true;
            m_downloader = std::make_unique<LocalAIDownloader>(std::move(setup));
            // Connected right after construction, so m_phases holds every phase from the first
            // change onward.
            QObject::connect(m_downloader.get(), &LocalAIDownloader::phaseChanged,
                             [this](const LocalAIPhase &phase) { m_phases.push_back(phase); });
        }
        return *m_downloader;
    }

    QString urlPath(const QString &name) const
    {
        // Hub layout repoID/resolve/revision/name, the path the downloader asks for and the server
        // is told to answer.
        return "/" + m_catalog.repoID + "/resolve/" + m_catalog.revision + "/" + name;
    }
    QString install() const { return m_catalog.installDirectory(m_environment.modelsFolder()); }
    QString installed(const QString &name) const { return install() + "/" + name; }
    const LocalAIModelFile &file(int index) const { return m_catalog.files[index]; }
    // Catalogue bytes of the first `count` files.
    qint64 bytesBefore(int count) const
    {
        // bytesBefore(5) sums files 0 to 4, the offset where the weights begin. Divided by
        // expectedBytes, it is the fraction reported once those five are done.
        qint64 sum = 0;
        for (int i = 0; i < count; ++i)
            sum += file(i).bytes;
        return sum;
    }
    // Writes catalogue-correct content so these files count as already in place. The tests pass 13
    // for a full install.
    void writeFirst(int count)
    {
        for (int i = 0; i < count; ++i)
            writeFile(installed(file(i).name), modelFileContent(file(i).name, file(i).bytes));
    }
    QStringList temporaryFiles() const
    {
        return QDir(install()).entryList({QStringLiteral("VintrelModel-*")}, QDir::Files);
    }
    bool waitForKind(Kind kind)
    {
        // Returns false if waitFor gives up before the phase reaches the kind.
        return waitFor([&] { return downloader().phase().kind() == kind; });
    }
    // The weights' first kilobyte arrives, then nothing more until the stall is released.
    void stallInWeights()
    {
        Response stalled = Response::withBody(modelFileContent(file(5).name, file(5).bytes));
        // The server sends 1000 bytes and then holds the connection open until releaseStalls.
        stalled.stallAfter = 1000;
        m_server.respond(urlPath(file(5).name), stalled);
    }
    // Until part of the weights has arrived.
    bool waitUntilInWeights()
    {
        // A fraction strictly above the share of the first five files means some weights bytes
        // were counted.
        const double before = double(bytesBefore(5)) / double(m_catalog.expectedBytes);
        return waitFor([&] { return downloader().phase().fraction() > before; });
    }
    bool everFailed() const
    {
        // Searches the recorded history, so a failure that a later phase replaced still counts.
        return std::any_of(m_phases.begin(), m_phases.end(),
                           [](const LocalAIPhase &p) { return p.kind() == Kind::failed; });
    }

    ModelTestEnvironment m_environment;
    TestHttpServer m_server;
    const LocalAICatalog m_catalog;
    std::shared_ptr<ManualScheduler> m_scheduler;
    // Incremented by the discovery scan callback above.
    int m_scans = 0;
    LocalAIDiscovery m_discovery;
    std::vector<LocalAIPhase> m_phases;
    // Declared last, so it is destroyed first, while the discovery and scheduler it points to
    // still exist.
    std::unique_ptr<LocalAIDownloader> m_downloader;
};

} // namespace

TEST_F(LocalAIDownloaderTest, AnInstalledModelIsReportedWithoutAnyRequest)
{
    EXPECT_EQ(downloader().phase(), LocalAIPhase::idle());
    // All 13 files are written with their catalogue content before the first refresh.
    writeFirst(13);
    downloader().refresh();
    EXPECT_EQ(downloader().phase(), LocalAIPhase::downloaded());
    downloader().start();
    EXPECT_EQ(downloader().phase(), LocalAIPhase::downloaded());
    // Being installed already, the model needs no request, neither on refresh nor on start.
    EXPECT_TRUE(m_server.requests().empty());
}

TEST_F(LocalAIDownloaderTest, ResumesAfterTheFilesInPlaceAndReplacesAWrongOne)
{
    writeFirst(5);
    // vocab.json (file 12) is one byte short, so it must be fetched again.
    writeFile(installed("vocab.json"), modelFileContent("vocab.json", file(12).bytes - 1));
    // A link in the install folder is replaced, and what it leads to stays as it was.
    const QString outside = m_environment.path("outside.json");
    writeFile(outside, modelFileContent("someone else's", file(10).bytes));
    // tokenizer_config.json is a link to a file of the right size outside the install folder; it
    // is still requested and replaced.
    ASSERT_TRUE(QFile::link(outside, installed("tokenizer_config.json")));
    downloader().start();
    ASSERT_TRUE(waitForKind(Kind::downloaded)) << qPrintable(downloader().phase().message());

    // downloading(0), then one fraction per skipped file, before any request could answer.
    ASSERT_GE(m_phases.size(), 6u);
    EXPECT_EQ(m_phases[0], LocalAIPhase::downloading(0));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(m_phases[i], LocalAIPhase::downloading(double(bytesBefore(i)) /
                                                         double(m_catalog.expectedBytes)));
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(m_server.requestCount(urlPath(file(i).name)), i < 5 ? 0 : 1) << i;
    EXPECT_TRUE(m_catalog.isInstalled(m_environment.modelsFolder()));
    EXPECT_TRUE(temporaryFiles().isEmpty());
    EXPECT_FALSE(QFileInfo(installed("tokenizer_config.json")).isSymLink());
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), modelFileContent("someone else's", file(10).bytes));
    EXPECT_EQ(m_server.requests().front().headers.value("user-agent"), Brand::userAgent().toUtf8());
    EXPECT_EQ(m_server.requests().front().query, "download=true");
    // The loop stops before the last phase, downloaded, so only the fractions of the transfer must
    // never go down.
    for (std::size_t i = 1; i + 1 < m_phases.size(); ++i)
        EXPECT_GE(m_phases[i].fraction(), m_phases[i - 1].fraction());
}

TEST_F(LocalAIDownloaderTest, ServerFaultsFailTheRunAndKeepTheFilesBefore)
{
    const auto weights = file(5);
    const auto index = file(6);
    struct Case {
        const char *name;
        QString path;
        Response response;
        Kind expected;
        LocalAIError::Kind error;
        // Number of leading files expected in the install folder afterwards. The value 6 means
        // files 0 to 5 stay and the faulted seventh does not.
        int filesKept;
    };
    Response noLength = Response::withBody(modelFileContent(index.name, index.bytes));
    noLength.sendLength = false;
    Response shortNoLength = Response::withBody(modelFileContent(index.name, index.bytes - 3));
    shortNoLength.sendLength = false;
    const QUrl plainRedirect("http://example.invalid/" + index.name);
    // The error field is read only for cases expected to fail; successful cases fill it with
    // cancelled.
    const Case cases[] = {
        {"404 on the seventh", urlPath(index.name), Response::withBody("gone", 404), Kind::failed,
         LocalAIError::Kind::badServerResponse, 6},
        {"a short body", urlPath(index.name),
         Response::withBody(modelFileContent(index.name, index.bytes - 1)), Kind::failed,
         LocalAIError::Kind::wrongSize, 6},
        {"a body longer than the file", urlPath(index.name),
         Response::withBody(modelFileContent(index.name, index.bytes + 10)), Kind::failed,
         LocalAIError::Kind::wrongSize, 6},
        {"a short body without a length", urlPath(index.name), shortNoLength, Kind::failed,
         LocalAIError::Kind::wrongSize, 6},
        {"a redirect to plain http", urlPath(index.name), Response::redirect(plainRedirect),
         Kind::failed, LocalAIError::Kind::refusedAddress, 6},
        {"a redirect within the allowed hosts", urlPath(weights.name),
         Response::redirect(m_server.url("/elsewhere")), Kind::downloaded,
         LocalAIError::Kind::cancelled, 13},
        {"no length", urlPath(index.name), noLength, Kind::downloaded,
         LocalAIError::Kind::cancelled, 13},
    };
    m_server.respond("/elsewhere",
                     Response::withBody(modelFileContent(weights.name, weights.bytes)));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same downloader serves every case, so each one starts from an empty install folder
        // and fresh default responses.
        QDir(install()).removeRecursively();
        m_phases.clear();
        for (const LocalAIModelFile &f : m_catalog.files)
            m_server.respond(urlPath(f.name),
                             Response::withBody(modelFileContent(f.name, f.bytes)));
        // Applied after the defaults, so it replaces the default response for that one path.
        m_server.respond(c.path, c.response);

        downloader().start();
        ASSERT_TRUE(waitFor([&] { return !downloader().isBusy(); }));
        EXPECT_EQ(downloader().phase().kind(), c.expected);
        if (c.expected == Kind::failed) {
            EXPECT_FALSE(downloader().phase().message().isEmpty());
            // The message is rebuilt from the error kind, using the same 404 status and redirect
            // target as the table.
            const QString expectedText =
                c.error == LocalAIError::Kind::badServerResponse
                    ? LocalAIError::badServerResponse(404).message()
                : c.error == LocalAIError::Kind::wrongSize
                    ? LocalAIError::wrongSize(index.name).message()
                    : LocalAIError::refusedAddress(plainRedirect.toDisplayString()).message();
            EXPECT_EQ(downloader().phase().message(), expectedText);
        }
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(QFileInfo::exists(installed(file(i).name)), i < c.filesKept) << i;
        // Polled with waitFor instead of checked once.
        EXPECT_TRUE(waitFor([&] { return temporaryFiles().isEmpty(); }));
    }
}

// When the response has no length, the fraction must jump from the start of the weights straight
// to their end.
TEST_F(LocalAIDownloaderTest, WithoutALengthTheFractionMovesOnlyBetweenFiles)
{
    Response noLength = Response::withBody(modelFileContent(file(5).name, file(5).bytes));
    noLength.sendLength = false;
    m_server.respond(urlPath(file(5).name), noLength);
    downloader().start();
    ASSERT_TRUE(waitForKind(Kind::downloaded));
    for (const LocalAIPhase &phase : m_phases) {
        if (phase.kind() != Kind::downloading)
            continue;
        const qint64 before = bytesBefore(5);
        const double inWeights = double(before) / double(m_catalog.expectedBytes);
        const double afterWeights =
            double(before + file(5).bytes) / double(m_catalog.expectedBytes);
        // A value strictly between the two bounds would be progress inside the weights, which this
        // case must not report.
        EXPECT_FALSE(phase.fraction() > inWeights && phase.fraction() < afterWeights)
            << phase.fraction();
    }
}

TEST_F(LocalAIDownloaderTest, OfflineTheFirstFileFailsAtOnce)
{
    LocalAICatalog offline = m_catalog;
    // Loopback port 1, where the first request's connection is expected to fail.
    offline.hubBase = QStringLiteral("http://127.0.0.1:1/");
    LocalAIDownloader::Setup setup;
    m_downloader = nullptr;
    // A separate downloader with its own catalogue, built from an immediately invoked lambda; the
    // fixture's downloader is not used.
    LocalAIDownloader lonely([&] {
        LocalAIDownloader::Setup s;
        s.catalog = offline;
        s.scheduler = m_scheduler.get();
        s.discovery = &m_discovery;
        s.allowLoopbackHttp = true;
        return s;
    }());
    lonely.start();
    ASSERT_TRUE(waitFor([&] { return !lonely.isBusy(); }));
    EXPECT_EQ(lonely.phase().kind(), Kind::failed);
}

TEST_F(LocalAIDownloaderTest, NoDataForTheStallLimitFailsTheFile)
{
    stallInWeights();
    downloader().start();
    ASSERT_TRUE(waitUntilInWeights());

    // The body goes to a temporary file inside the install folder, never elsewhere.
    EXPECT_EQ(temporaryFiles().size(), 1);
    // One tick short of the limit, the file is still downloading. drainEvents lets queued work run
    // before the check.
    m_scheduler->advance(LocalAIDownloader::stallLimit - 1);
    drainEvents();
    EXPECT_EQ(downloader().phase().kind(), Kind::downloading);
    // The final tick reaches stallLimit and fails the run with the timeout message.
    m_scheduler->advance(1);
    EXPECT_EQ(downloader().phase(), LocalAIPhase::failed(LocalAIError::timedOut().message()));
    EXPECT_TRUE(waitFor([&] { return temporaryFiles().isEmpty(); }));
    EXPECT_FALSE(QFileInfo::exists(installed(file(5).name)));
    // The file finished before the stall stays; the stalled weights leave nothing.
    EXPECT_TRUE(QFileInfo::exists(installed(file(4).name)));
}

TEST_F(LocalAIDownloaderTest, CancelStaysIdleAndTheNextStartFetchesTheFileAgain)
{
    stallInWeights();
    downloader().start();
    ASSERT_TRUE(waitUntilInWeights());

    downloader().cancel();
    // Cancel reports idle at once, without waiting for the transfer to end.
    EXPECT_EQ(downloader().phase(), LocalAIPhase::idle());
    m_server.releaseStalls();
    // The stall is released and time is moved past fileLimit, so any late completion or timer of
    // the cancelled run gets its chance to fire.
    m_scheduler->advance(LocalAIDownloader::fileLimit);
    EXPECT_TRUE(waitFor([&] { return temporaryFiles().isEmpty(); }));
    drainEvents();
    EXPECT_EQ(downloader().phase(), LocalAIPhase::idle());
    EXPECT_EQ(m_phases.back(), LocalAIPhase::idle());
    EXPECT_FALSE(QFileInfo::exists(installed(file(5).name)));
    EXPECT_TRUE(QFileInfo::exists(installed(file(4).name)));

    m_server.respond(urlPath(file(5).name),
                     Response::withBody(modelFileContent(file(5).name, file(5).bytes)));
    downloader().start();
    ASSERT_TRUE(waitForKind(Kind::downloaded));
    // The second start skips the files already in place: file 0 was fetched once in all, the
    // weights twice.
    EXPECT_EQ(m_server.requestCount(urlPath(file(0).name)), 1);
    EXPECT_EQ(m_server.requestCount(urlPath(file(5).name)), 2);
}

TEST_F(LocalAIDownloaderTest, ALateEndOfACancelledRunChangesNothingInTheNextRun)
{
    // The first request for the weights stalls; the second one is answered in full.
    int weightsRequests = 0;
    // A handler answers only the weights path; std::nullopt leaves every other path to its default
    // response.
    m_server.respond([&](const TestHttpServer::Request &request) -> std::optional<Response> {
        if (request.path != urlPath(file(5).name))
            return std::nullopt;
        Response response = Response::withBody(modelFileContent(file(5).name, file(5).bytes));
        if (++weightsRequests == 1)
            response.stallAfter = 1000;
        return response;
    });
    downloader().start();
    ASSERT_TRUE(waitUntilInWeights());

    downloader().cancel();
    // Cleared after cancel, so the idle phase from cancelling is not counted against the second
    // run.
    m_phases.clear();
    downloader().start();
    ASSERT_TRUE(waitForKind(Kind::downloaded)) << qPrintable(downloader().phase().message());
    EXPECT_FALSE(everFailed());
    // Neither a failure nor an idle from the first run's late end may appear in the second run.
    EXPECT_EQ(std::count(m_phases.begin(), m_phases.end(), LocalAIPhase::idle()), 0);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(LocalAIDownloaderTest, RemoveDuringADownloadEndsIdleAndRestartsTheSearch)
{
    // The search restart checked here runs with Apple Silicon hardware reported.
    LocalAIHardware::setAppleSiliconForTesting(true);
    stallInWeights();
    downloader().start();
    ASSERT_TRUE(waitUntilInWeights());

    downloader().remove();
    // Remove reports idle at once; the deletion itself is awaited through isRemoving.
    EXPECT_EQ(downloader().phase(), LocalAIPhase::idle());
    ASSERT_TRUE(waitFor([&] { return !downloader().isRemoving(); }));
    EXPECT_FALSE(QFileInfo::exists(install()));
    // Only the model's own install folder goes; the models folder that holds it stays.
    EXPECT_TRUE(QFileInfo::exists(m_environment.modelsFolder()));
    EXPECT_EQ(downloader().phase(), LocalAIPhase::idle());
    // The search restarts exactly once after the removal.
    EXPECT_TRUE(waitFor([&] { return m_scans == 1; }));
}

TEST_F(LocalAIDownloaderTest, ARemovalThatFailsSaysSoAndDoesNotSearchAgain)
{
    // Root ignores the permission bits that this failure depends on.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root removes anything";
    LocalAIHardware::setAppleSiliconForTesting(true);
    writeFirst(13);
    downloader().refresh();
    ::chmod(QFile::encodeName(install()).constData(), 0500);
    downloader().remove();
    ASSERT_TRUE(waitFor([&] { return !downloader().isRemoving(); }));
    ::chmod(QFile::encodeName(install()).constData(), 0700);
    EXPECT_EQ(downloader().phase().kind(), Kind::failed);
    EXPECT_TRUE(downloader().phase().message().contains(install()));
    drainEvents();
    // A failed removal starts no new search.
    EXPECT_EQ(m_scans, 0);
}

namespace {

// Holds a copy inside the weights until the test lets it go on.
class Gate {
public:
    // Marks the point reached, then blocks until open(). The predicate form also handles an open()
    // that came first and spurious wakeups.
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open; });
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // The test polls this instead of waiting on the condition variable.
    bool reached()
    {
        std::lock_guard lock(m_mutex);
        return m_reached;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

} // namespace

TEST_F(LocalAIDownloaderTest, RemoveDuringACopyWaitsForTheCopierAndRecreatesNothing)
{
    LocalAICatalog big = m_catalog;
    // Three chunks of weights give progress reports inside the file, so the gate can hold the copy
    // partway through.
    big.files[5].bytes = 3 * LocalAIInstallCopy::chunkSize;
    // expectedBytes is kept equal to the sum of the file sizes after the weights grow.
    big.expectedBytes += big.files[5].bytes - m_catalog.files[5].bytes;
    const QString source = m_environment.path("found");
    writeModel(big, source);

    auto gate = std::make_shared<Gate>();
    LocalAIDownloader::Setup setup;
    setup.copy = [gate](const LocalAICatalog &catalog, const QString &from, const QString &to,
                        const LocalAIInstallCopy::Progress &progress,
                        const std::atomic<bool> &cancelled) {
        // Progress is reported before blocking, so the phase already shows the fraction when the
        // gate closes.
        const auto held = [&](double fraction) {
            progress(fraction);
            if (fraction > 0.5)
                gate->wait();
        };
        return LocalAIInstallCopy::copy(catalog, from, to, held, cancelled);
    };
    setup.catalog = big;
    setup.scheduler = m_scheduler.get();
    setup.discovery = &m_discovery;
    LocalAIDownloader copier(std::move(setup));
    std::vector<LocalAIPhase> phases;
    QObject::connect(&copier, &LocalAIDownloader::phaseChanged,
                     [&](const LocalAIPhase &phase) { phases.push_back(phase); });

    copier.copyFromExisting(source);
    EXPECT_EQ(phases.front(), LocalAIPhase::copying(0));
    ASSERT_TRUE(waitFor([&] { return gate->reached(); }));
    // Remove is called while the copier is held inside the weights.
    copier.remove();
    EXPECT_EQ(copier.phase(), LocalAIPhase::idle());
    // The removal stays pending until the held copy returns.
    EXPECT_TRUE(copier.isRemoving());
    gate->open();
    ASSERT_TRUE(waitFor([&] { return !copier.isRemoving(); }));
    drainEvents();
    EXPECT_EQ(copier.phase(), LocalAIPhase::idle());
    // The released copy does not recreate the install folder once the removal is done.
    EXPECT_FALSE(QFileInfo::exists(big.installDirectory(m_environment.modelsFolder())));
    EXPECT_TRUE(std::none_of(phases.begin(), phases.end(),
                             [](const LocalAIPhase &p) { return p.kind() == Kind::failed; }));
}

TEST_F(LocalAIDownloaderTest, CopyingFinishesInstalledAndClearsTheFoundCopy)
{
    const QString source = m_environment.path("found");
    writeModel(m_catalog, source);
    downloader().copyFromExisting(source);
    // Copying starts with copying(0), which is set before copyFromExisting returns.
    EXPECT_EQ(downloader().phase(), LocalAIPhase::copying(0));
    ASSERT_TRUE(waitForKind(Kind::downloaded));
    EXPECT_TRUE(m_catalog.isInstalled(m_environment.modelsFolder()));
    // A finished copy clears the found source from discovery.
    EXPECT_FALSE(m_discovery.found().has_value());

    // The install folder itself, reached through a link, is no source to copy from: installed
    // it is downloaded, incomplete it stays idle and nothing is copied.
    const QString link = m_environment.path("linkToInstall");
    ASSERT_TRUE(QFile::link(install(), link));
    m_phases.clear();
    downloader().copyFromExisting(link);
    EXPECT_EQ(downloader().phase(), LocalAIPhase::downloaded());
    QFile::remove(installed("vocab.json"));
    downloader().refresh();
    ASSERT_EQ(downloader().phase(), LocalAIPhase::idle());
    m_phases.clear();
    // With the installed model incomplete, copying from a link to its own folder emits no phase
    // and restores no file.
    downloader().copyFromExisting(link);
    drainEvents();
    EXPECT_TRUE(m_phases.empty());
    EXPECT_EQ(downloader().phase(), LocalAIPhase::idle());
    EXPECT_FALSE(QFileInfo::exists(installed("vocab.json")));
}

TEST_F(LocalAIDownloaderTest, DroppedByTheQuitMidDownloadItEndsItsThreadAndLeavesNoPartialFile)
{
    // The server keeps the weights' connection open: only the downloader's own end stops it.
    stallInWeights();
    downloader().start();
    ASSERT_TRUE(waitUntilInWeights());
    ASSERT_FALSE(temporaryFiles().isEmpty());

    // Destroying the downloader must end the held connection and delete its temporary file before
    // the destructor returns.
    m_downloader.reset();
    EXPECT_TRUE(temporaryFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(installed(file(5).name)));
    EXPECT_TRUE(QFileInfo::exists(installed(file(4).name))); // what was whole stays
    // The stall is released only afterwards, so the downloader's own teardown is what stopped the
    // transfer.
    m_server.releaseStalls();
}
