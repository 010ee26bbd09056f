/*
 * Tests the capture naming pipeline against a fake AI service. Each enqueued capture has its text
 * read, is reduced to a JPEG and is sent as a generation request together with the active window's
 * class name; the reply is passed to the app hook and kept as the latest result. The fixture
 * forces the hardware check to pass, installs a small model, and answers prepare requests itself
 * while holding generations until a test replies. The tests cover the gate that refuses new
 * captures, superseding with cancels, JPEG reduction, failure reporting and the scheduler-driven
 * wait for idle.
 */
#include "Intelligence/Recognition/CaptureIntelligence.h"

#include "Foundation/PreferenceStore.h"
#include "Foundation/TextUnits.h"
#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/PeltoAIAnnotationClient.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "support/EventWait.h"
#include "support/FakeAIService.h"
#include "support/FakeDisplayServer.h"
#include "support/ManualScheduler.h"
#include "support/Sanitizers.h"
#include "support/ScopedShared.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// How long a run may take to reach the service, a hang bound only: it reads the capture's text
// first, and the first reading loads the text recognizer, which a busy machine and the
// sanitizer build's allocations slow most.
constexpr int kRunBound = sanitizers::hangBound(30000);

// Reads only the encoded dimensions through QImageReader, so a test can check the sent size
// without decoding pixels; an unreadable buffer gives an invalid size.
QSize jpegSize(const QByteArray &jpeg)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    QImageReader reader(&buffer, "jpeg");
    return reader.size();
}

// A solid bitmap of a given size, for runs where the picture's content does not matter.
Image plainImage(int width, int height, QColor colour = Qt::white)
{
    QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(colour);
    return Image::fromQImage(bitmap);
}

class PipelineTest : public ::testing::Test {
protected:
    // The models folder preference is set before the model is written into the catalog's install
    // directory under that same folder. Window 7 is both the active id and the entry in
    // `unlisted`, so the pipeline can find its class name even though the window is not in the
    // list.
    PipelineTest()
    {
        LocalAIHardware::setAppleSiliconForTesting(true);
        LocalAIPreferences::setModelsFolder(m_dir.filePath("Models"));
        writeModel(*m_catalog, m_catalog->installDirectory(m_dir.filePath("Models")));
        m_display->active = 7;
        WindowInfo window;
        window.id = 7;
        window.className = "firefox";
        m_display->unlisted[7] = window;

        // The service must be listening before the client first connects, and every request it
        // receives is routed through answerFor.
        EXPECT_TRUE(m_service.listen());
        m_service.answer = [this](const PeltoAIServiceRequest &request) {
            return answerFor(request);
        };
        // The first hook reports whether a recording is in progress, and the second records every
        // response the pipeline applies, in order.
        m_pipeline.setAppHooks({[this] { return m_recording; },
                                [this](const QUuid &id, const PeltoAIGenerateResponse &r) {
                                    m_applied.emplace_back(id, r);
                                }});
    }
    // Clears the forced hardware answer so it does not carry over into later tests.
    ~PipelineTest() override { LocalAIHardware::setAppleSiliconForTesting(std::nullopt); }

    // Prepares succeed; generations wait for the test unless `autoReply` is set.
    std::optional<PeltoAIServiceReply> answerFor(const PeltoAIServiceRequest &request)
    {
        // Prepare requests succeed at once. Returning nothing for a generation leaves it pending,
        // so the test answers it later through replyTo.
        if (request.method == PeltoAIMethod::prepare)
            return PeltoAIServiceReply{request.id, true, std::nullopt, std::nullopt};
        if (request.method == PeltoAIMethod::generate && m_autoReply)
            return m_autoReply(request);
        return std::nullopt;
    }

    // Waits for the generation request of `capture` and returns it.
    std::optional<PeltoAIServiceRequest> generationOf(const QUuid &capture)
    {
        // Scans every generation the service has seen and keeps the last one whose decoded capture
        // id matches, waiting up to kRunBound; an empty result means no such request arrived in
        // time.
        std::optional<PeltoAIServiceRequest> found;
        waitUntil(
            [&] {
                for (const auto &r : m_service.requestsFor(PeltoAIMethod::generate)) {
                    if (PeltoAIGenerateRequest::fromJson(r.argument.toUtf8())->captureID ==
                        text::uuidText(capture))
                        found = r;
                }
                return found.has_value();
            },
            kRunBound);
        return found;
    }

    void replyTo(const PeltoAIServiceRequest &request, const QString &title)
    {
        // The response echoes the request's capture id so the pipeline can match it to the run,
        // paired with `title` and a fixed summary.
        const auto record = PeltoAIGenerateRequest::fromJson(request.argument.toUtf8()).value();
        m_service.reply({request.id, true,
                         QString::fromUtf8(
                             PeltoAIGenerateResponse{record.captureID, title, "About it"}.toJson()),
                         std::nullopt});
    }

    std::vector<QUuid> cancels() const
    {
        std::vector<QUuid> ids;
        // Each cancel's argument is read as the cancelled capture's UUID, in the order the service
        // received them.
        for (const auto &r : m_service.requestsFor(PeltoAIMethod::cancel))
            ids.emplace_back(r.argument);
        return ids;
    }

    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_store{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<Scheduler, ManualScheduler> m_scheduler;
    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    ScopedShared<LocalAICatalog> m_catalog{std::make_shared<LocalAICatalog>(smallCatalog())};
    LogCapture m_log;
    FakeAIService m_service;
    PeltoAIAnnotationClient m_client{{m_service.socketPath(), "/nonexistent/service"}};
    CaptureIntelligence m_pipeline{{&m_client}};
    bool m_recording = false;
    FakeAIService::Answer m_autoReply;
    std::vector<std::pair<QUuid, PeltoAIGenerateResponse>> m_applied;
    QUuid m_first = QUuid::createUuid();
    QUuid m_second = QUuid::createUuid();
};

} // namespace

TEST_F(PipelineTest, TheGateRefusesWithoutTouchingARunningCapture)
{
    const struct {
        const char *name;
        std::function<void(bool)> close; // true closes the gate, false opens it again
    } cases[] = {
        {"naming off", [](bool c) { IntelligencePreferences::setGenerateMetadata(!c); }},
        {"installed model off", [](bool c) { IntelligencePreferences::setUseInstalledModel(!c); }},
        {"hardware cannot run the model",
         [](bool c) { LocalAIHardware::setAppleSiliconForTesting(!c); }},
        {"recording while naming pauses", [this](bool c) { m_recording = c; }},
    };
    // Each case first starts a run and waits for its request, so closing the gate is always tested
    // against a capture already in flight.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QUuid running = QUuid::createUuid();
        m_pipeline.enqueue(running, plainImage(64, 64));
        const auto request = generationOf(running);
        ASSERT_TRUE(request);
        const std::size_t cancelsBefore = cancels().size();

        c.close(true);
        // A capture that arrives while the gate is closed is dropped without cancelling the
        // running one.
        m_pipeline.enqueue(QUuid::createUuid(), plainImage(64, 64));
        EXPECT_TRUE(m_pipeline.isRunning(running));
        c.close(false);
        // A predicate that is never true makes this a fixed short wait, giving any stray cancel
        // time to reach the service before the count is compared.
        waitUntil([] { return false; }, 30);
        EXPECT_EQ(cancels().size(), cancelsBefore);

        // Replying lets the running capture finish normally, and the case name becomes its applied
        // title.
        replyTo(*request, c.name);
        ASSERT_TRUE(waitUntil([&] { return !m_pipeline.isRunning(); }, kRunBound));
        EXPECT_EQ(m_applied.back().first, running);
        EXPECT_EQ(m_pipeline.latestFor(running)->title, c.name);
    }

    // Without the pause, captures during a recording are named.
    IntelligencePreferences::setPauseWhileRecording(false);
    m_recording = true;
    m_pipeline.enqueue(m_first, plainImage(64, 64));
    EXPECT_TRUE(m_pipeline.isRunning(m_first));

    // The model is the model server's: an empty models folder does not stop the naming.
    LocalAIPreferences::setModelsFolder(m_dir.filePath("Empty"));
    m_pipeline.enqueue(m_second, plainImage(64, 64));
    EXPECT_TRUE(m_pipeline.isRunning(m_second));
}

TEST_F(PipelineTest, ANewCaptureSupersedesTheRunningOne)
{
    m_pipeline.enqueue(m_first, plainImage(64, 64));
    const auto first = generationOf(m_first);
    ASSERT_TRUE(first);

    m_pipeline.enqueue(m_second, plainImage(64, 64));
    EXPECT_TRUE(m_pipeline.isRunning(m_second));
    const auto second = generationOf(m_second);
    ASSERT_TRUE(second);
    // Enqueueing the second capture sends exactly one cancel, and that cancel names the first
    // capture.
    EXPECT_EQ(cancels(), std::vector<QUuid>{m_first});

    // The first reply still comes and is dropped.
    replyTo(*first, "First");
    // The fixed wait gives the stale reply time to arrive, so the checks that follow show it
    // changed nothing.
    waitUntil([] { return false; }, 50);
    EXPECT_TRUE(m_pipeline.isRunning(m_second));
    EXPECT_FALSE(m_pipeline.latest());
    EXPECT_TRUE(m_applied.empty());

    replyTo(*second, "Second");
    ASSERT_TRUE(waitUntil([&] { return !m_pipeline.isRunning(); }, kRunBound));
    EXPECT_EQ(m_pipeline.phase(), CaptureIntelligencePhase::idle());
    ASSERT_EQ(m_applied.size(), 1u);
    EXPECT_EQ(m_applied[0].first, m_second);
    EXPECT_EQ(m_pipeline.latest()->title, "Second");
    // latestFor answers only for the capture that produced the latest result.
    EXPECT_FALSE(m_pipeline.latestFor(m_first));

    // A finished run is still cancelled when the next capture comes.
    m_pipeline.enqueue(QUuid::createUuid(), plainImage(64, 64));
    // The cancel goes out asynchronously, so the test waits for the count to reach 2 instead of
    // checking at once.
    ASSERT_TRUE(waitUntil([&] { return cancels().size() == 2; }, kRunBound));
    EXPECT_EQ(cancels().back(), m_second);
    EXPECT_FALSE(m_pipeline.latest());
}

TEST_F(PipelineTest, TheRequestCarriesTheReducedJpegTheTextAndTheActiveApplication)
{
    // A 2880x1800 bitmap at pixel scale 2 with large dark text, so the text reader has something
    // to find and the JPEG has to shrink.
    QImage bitmap(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(60);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(100, 200, QStringLiteral("QUARTERLY REPORT"));
    painter.end();

    m_pipeline.enqueue(m_first, Image::fromQImage(bitmap, 2));
    const auto sent = generationOf(m_first);
    ASSERT_TRUE(sent);
    const auto request = PeltoAIGenerateRequest::fromJson(sent->argument.toUtf8()).value();
    EXPECT_EQ(request.captureID, text::uuidText(m_first));
    // The recognized text comes back exactly as it was drawn.
    EXPECT_EQ(request.ocrText, "QUARTERLY REPORT");
    // The context is "app: " followed by the active window's class name.
    EXPECT_EQ(request.sourceContext, "app: firefox");
    // 2880x1800 scaled so that its longer side is 1280 gives 1280x800.
    EXPECT_EQ(jpegSize(request.jpegData), QSize(1280, 800));

    // No text and no active window: both stay empty and the capture is still named.
    m_display->active = 0;
    m_pipeline.enqueue(m_second, plainImage(100, 100));
    const auto blank = generationOf(m_second);
    ASSERT_TRUE(blank);
    const auto blankRequest = PeltoAIGenerateRequest::fromJson(blank->argument.toUtf8()).value();
    EXPECT_EQ(blankRequest.ocrText, "");
    EXPECT_EQ(blankRequest.sourceContext, "");
}

TEST_F(PipelineTest, JpegIsReducedToAtMost1280PixelsAndNeverEnlarged)
{
    const struct {
        QSize capture, sent;
    } cases[] = {{{2880, 1800}, {1280, 800}},
                 {{3024, 1964}, {1280, 831}},
                 {{1000, 3000}, {426, 1280}},
                 {{1280, 720}, {1280, 720}},
                 {{640, 480}, {640, 480}}};
    // 3024x1964 scales by 1280/3024 to a height of about 831.4, giving 831; 1000x3000 scales by
    // 1280/3000 to a width of about 426.7, giving 426, so the fraction is dropped rather than
    // rounded. Captures whose longer side is already 1280 or less are sent at their own size.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capture.width());
        const auto jpeg =
            CaptureIntelligence::jpegData(plainImage(c.capture.width(), c.capture.height()), 1280);
        ASSERT_TRUE(jpeg);
        EXPECT_EQ(jpegSize(*jpeg), c.sent);
    }
    EXPECT_FALSE(CaptureIntelligence::jpegData(Image(), 1280));
    // A sliver that would shrink to nothing cannot be encoded.
    EXPECT_FALSE(CaptureIntelligence::jpegData(plainImage(1, 4000), 1280));

    // An image that cannot be encoded fails the phase at once with a fixed message and writes
    // nothing to the log.
    m_pipeline.enqueue(m_first, Image());
    EXPECT_EQ(m_pipeline.phase(),
              CaptureIntelligencePhase::failed("Could not encode the capture."));
    EXPECT_TRUE(m_log.messages().isEmpty());
}

TEST_F(PipelineTest, AFailureShowsInThePhaseAndOneLogLine)
{
    m_autoReply = [](const PeltoAIServiceRequest &request) {
        return PeltoAIServiceReply{request.id, false, std::nullopt, QString("Boom.")};
    };
    m_pipeline.enqueue(m_first, plainImage(64, 64));
    ASSERT_TRUE(waitUntil([&] { return !m_pipeline.isRunning(); }, kRunBound));
    // The service's error text becomes the phase message and also a single log line with a fixed
    // prefix.
    EXPECT_EQ(m_pipeline.phase(), CaptureIntelligencePhase::failed("Boom."));
    EXPECT_EQ(m_log.messages(), QStringList{"AI metadata failed: Boom."});
    EXPECT_TRUE(m_applied.empty());

    // The next capture goes straight to running; an empty reply still counts as done.
    m_autoReply = [](const PeltoAIServiceRequest &request) {
        const auto record = PeltoAIGenerateRequest::fromJson(request.argument.toUtf8()).value();
        return PeltoAIServiceReply{
            request.id, true,
            QString::fromUtf8(PeltoAIGenerateResponse{record.captureID, "", " "}.toJson()),
            std::nullopt};
    };
    std::vector<CaptureIntelligencePhase> phases;
    QObject::connect(&m_pipeline, &CaptureIntelligence::phaseChanged,
                     [&] { phases.push_back(m_pipeline.phase()); });
    m_pipeline.enqueue(m_second, plainImage(64, 64));
    ASSERT_TRUE(waitUntil([&] { return !m_pipeline.isRunning(); }, kRunBound));
    // The phase goes straight from the previous failure to running for the new capture, then to
    // idle, with nothing in between.
    EXPECT_EQ(phases, (std::vector{CaptureIntelligencePhase::running(m_second),
                                   CaptureIntelligencePhase::idle()}));
    ASSERT_TRUE(m_pipeline.latest());
    // An empty title with a summary of one space still counts as applied, and the latest result
    // reports itself empty.
    EXPECT_TRUE(m_pipeline.latest()->isEmpty());
    ASSERT_EQ(m_applied.size(), 1u);
    // The success adds no log line, so the only line is still the earlier failure's.
    EXPECT_EQ(m_log.messages().size(), 1);
}

TEST_F(PipelineTest, WaitingForIdlePollsUntilTheRunEndsOrTimeRunsOut)
{
    QObject waiter;
    int done = 0;
    // With nothing running, the callback runs at once, before waitUntilIdle returns.
    m_pipeline.waitUntilIdle(&waiter, [&] { ++done; });
    EXPECT_EQ(done, 1);

    m_pipeline.enqueue(m_first, plainImage(64, 64));
    const auto request = generationOf(m_first);
    ASSERT_TRUE(request);
    m_pipeline.waitUntilIdle(&waiter, [&] { ++done; });
    // While the run is pending, a second of scheduler time brings no call.
    m_scheduler->advance(1);
    EXPECT_EQ(done, 1);
    replyTo(*request, "Done");
    ASSERT_TRUE(waitUntil([&] { return !m_pipeline.isRunning(); }, kRunBound));
    // After the run ends, 0.12 seconds of scheduler time is enough to reach the next poll; the 5
    // seconds that follow bring no second call.
    m_scheduler->advance(0.12);
    EXPECT_EQ(done, 2);
    m_scheduler->advance(5);
    EXPECT_EQ(done, 2);

    // A run that never ends: the wait ends at most one poll after its time.
    m_pipeline.enqueue(m_second, plainImage(64, 64));
    ASSERT_TRUE(generationOf(m_second));
    m_pipeline.waitUntilIdle(
        &waiter, [&] { ++done; }, 10);
    // With a 10-second limit, 9.9 seconds is not yet enough; 0.24 seconds more passes the limit
    // and one poll, so the wait ends although the run never finishes.
    m_scheduler->advance(9.9);
    EXPECT_EQ(done, 2);
    m_scheduler->advance(0.24);
    EXPECT_EQ(done, 3);

    // A waiter that goes away is not called, and its poll ends.
    {
        QObject gone;
        m_pipeline.waitUntilIdle(
            &gone, [&] { ++done; }, 1);
    }
    // Two seconds is past the one-second limit, yet the callback of the destroyed waiter is never
    // called.
    m_scheduler->advance(2);
    EXPECT_EQ(done, 3);
}
