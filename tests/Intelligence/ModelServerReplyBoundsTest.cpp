// A local model server whose reply never ends: the real service and the program's own status
// probe read it through a bounded buffer and refuse it at the cap, holding little memory.
#include "AIContract/LocalModelServerSettings.h"
#include "Foundation/PreferenceStore.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Model/LocalModelServerStatus.h"
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "support/EventWait.h"
#include "support/Sanitizers.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/ServiceProcess.h"
#include "support/TestHttpServer.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace vintrel;
using namespace vintrel::testing;
using Response = TestHttpServer::Response;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// The most the resident memory may grow while a reply is read: the cap and the network
// thread's buffer, with room to spare.
constexpr qint64 kReadingBytes = sanitizers::residentGrowthBound(32 * kMiB);
const QString kUnreadable =
    QStringLiteral("The local model server sent a reply that could not be read.");

// The most resident memory `pid` holds while the event loop runs until `condition` holds: the
// kernel's own peak, counted from now where it can be restarted (else from the process's start,
// which only overstates), and the samples taken meanwhile.
qint64 peakResidentWhile(pid_t pid, const std::function<bool()> &condition, int ms, bool &held)
{
    resetPeakResident(pid);
    qint64 peak = residentBytes(pid);
    held = waitUntil(
        [&] {
            peak = std::max(peak, residentBytes(pid));
            return condition();
        },
        ms);
    return std::max(peak, peakResidentBytes(pid));
}

} // namespace

TEST(ModelServerReplyBounds, TheServiceRefusesAReplyThatNeverEndsAtTheCapAndGivesItsMemoryBack)
{
    QTemporaryDir dir;
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath("runtime")));
    ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    QDir().mkpath(dir.filePath("runtime"));
    TestHttpServer http;
    http.respond(QStringLiteral("/v1/models"),
                 Response::withBody(R"({"data":[{"id":"llava:latest"}]})"));
    http.respond(QStringLiteral("/v1/chat/completions"), Response::endless());
    {
        PreferenceStore preferences(PreferenceStore::defaultFilePath());
        localModelServerKeys::endpoint.set(preferences, http.url(QStringLiteral("/v1")).toString());
        localModelServerKeys::model.set(preferences, QStringLiteral("llava"));
    }
    PeltoAIAnnotationClient client({{}, testPaths::aiService()});
    QObject context;
    std::optional<Result<Done, PeltoAIError>> prepared;
    client.prepare(QStringLiteral("/m"), &context,
                   [&](Result<Done, PeltoAIError> result) { prepared = std::move(result); });
    ASSERT_TRUE(waitUntil([&] { return prepared.has_value(); }, 20000));
    ASSERT_TRUE(prepared->ok()) << prepared->error().message().toStdString();
    const QString socket = dir.filePath("runtime/vintrel/ai-service.sock");
    const pid_t service = serviceListeningOn(socket);
    ASSERT_NE(service, 0);
    const qint64 before = residentBytes(service);
    ASSERT_GT(before, 0);

    std::optional<Result<PeltoAIGenerateResponse, PeltoAIError>> generated;
    QElapsedTimer answering;
    answering.start();
    client.generate({text::uuidText(QUuid::createUuid()), QByteArray("jpeg"), "text", "app"},
                    &context, [&](Result<PeltoAIGenerateResponse, PeltoAIError> result) {
                        generated = std::move(result);
                    });
    bool answered = false;
    const qint64 peak = peakResidentWhile(
        service, [&] { return generated.has_value(); }, 20000, answered);
    const qint64 answeredMs = answering.elapsed();
    ASSERT_TRUE(answered);
    ASSERT_FALSE(generated->ok());
    EXPECT_EQ(generated->error().message(), kUnreadable);
    EXPECT_LT(peak - before, kReadingBytes);
    // What was read is let go once the request has ended; under AddressSanitizer the freed
    // memory stays resident in its quarantine, so there it cannot be seen.
    if (sanitizers::address)
        std::printf("not checked under AddressSanitizer: the memory given back after the reply\n");
    else
        EXPECT_TRUE(waitUntil([&] { return residentBytes(service) - before < 8 * kMiB; }, 10000));
    std::printf("service resident memory: %.1f MiB before, %.1f MiB at the peak, %.1f MiB "
                "after; answered after %lld ms\n",
                double(before) / kMiB, double(peak) / kMiB, double(residentBytes(service)) / kMiB,
                answeredMs);
    // The server saw its reply closed rather than read to an end.
    EXPECT_TRUE(waitUntil([&] { return http.abandonedCount() == 1; }));
    endServiceListeningOn(socket);
}

TEST(ModelServerReplyBounds, TheProgramsStatusProbeRefusesAListOfModelsThatNeverEnds)
{
    QTemporaryDir dir;
    ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    ScopedShared<PreferenceStore> store{
        std::make_shared<PreferenceStore>(PreferenceStore::defaultFilePath())};
    const struct {
        const char *name;
        Response models;
        QString problem; // the start of the answer
    } cases[] = {
        {"an endless list", Response::endless(), kUnreadable},
        {"an endless error body", Response::endless(500),
         QStringLiteral("The local model server answered with the error 500.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer http;
        http.respond(QStringLiteral("/v1/models"), c.models);
        localModelServerKeys::endpoint.set(http.url(QStringLiteral("/v1")).toString());
        LocalModelServerStatus status({60, 30});
        const qint64 before = residentBytes(::getpid());
        status.refresh();
        bool answered = false;
        const qint64 peak = peakResidentWhile(
            ::getpid(), [&] { return !status.isChecking(); }, 20000, answered);
        ASSERT_TRUE(answered);
        EXPECT_FALSE(status.isReady());
        EXPECT_EQ(status.problem(), c.problem);
        EXPECT_LT(peak - before, kReadingBytes);
        EXPECT_TRUE(waitUntil([&] { return http.abandonedCount() == 1; }));
    }
}
