// The model's recording commands against a recorder whose movie writer only logs, on the fake
// screen of the capture fixture: states, status texts, click highlighting and the review window.

#include "App/AppCommand.h"
#include "CaptureFixture.h"
#include "Platform/MediaError.h"
#include "Recording/ClickHighlightController.h"
#include "Recording/RecordingError.h"
#include "Recording/RecordingPreferences.h"
#include "Recording/RecordingService.h"
#include "support/FakeMedia.h"
#include "support/ScopedEnvironment.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

const QString kStarting = QStringLiteral("Starting recording\u2026");
const QString kFinishing = QStringLiteral("Finishing recording\u2026");

class RecordingCommandsTest : public CaptureFixture {
protected:
    RecordingCommandsTest()
    {
        recordingPreferences::setRecordClickHighlight(true);
        RecordingService::Setup setup;
        setup.openWriter = [this](const MovieWriterSettings &settings) {
            return FakeMovieWriter::opener(m_writes, m_failOpen)(settings);
        };
        setup.pointerLocation = [] { return Point(100, 100); };
        setup.recordSystemAudio = [] { return false; };
        setup.hideDesktopIcons = [] { return false; };
        m_model = std::make_unique<AppModel>(
            AppModel::Setup{.recording = std::make_unique<RecordingService>(setup)});
    }

    ~RecordingCommandsTest() override
    {
        m_model.reset();
        // The shared highlighter must let go of the fake monitor before it goes.
        ClickHighlightController::shared().stop();
    }

    // The recording files handed to review windows.
    const std::vector<QString> &reviews() const { return m_views->recordings; }

    bool highlighting() const
    {
        return ClickHighlightController::shared().isMonitoring() && m_presses->subscribers() == 1;
    }

    size_t writersOpened()
    {
        const std::lock_guard lock(m_writes->mutex);
        return m_writes->opened.size();
    }

    // Starts a whole-screen recording and waits until it runs.
    void startWholeScreen()
    {
        model().toggleRecording();
        until([&] { return model().isRecording(); });
    }

    // Stops the recording and waits for its end; the file it produced. The review opens as the
    // recording ends; a recording that ends without one failed, and the status says why.
    QString stopAndWait()
    {
        const size_t before = reviews().size();
        model().toggleRecording();
        until([&] { return !model().isRecording(); });
        EXPECT_EQ(reviews().size(), before + 1) << model().status().toStdString();
        if (reviews().size() != before + 1)
            return {};
        return reviews().back();
    }

    QTemporaryDir m_cache;
    ScopedEnvironment m_cacheDir{"XDG_CACHE_HOME", m_cache.path().toUtf8()};
    ScopedShared<GlobalPressMonitor, FakePressMonitor> m_presses;
    std::shared_ptr<WriterLog> m_writes = std::make_shared<WriterLog>();
    bool m_failOpen = false;
};

} // namespace

TEST_F(RecordingCommandsTest, TheSameCommandStartsAndStopsAndTheReviewOpensOnTheFile)
{
    model().toggleRecording();
    // Asked, not yet running.
    EXPECT_EQ(model().status(), kStarting);
    EXPECT_FALSE(model().isRecording());
    EXPECT_FALSE(model().recordingRegion().has_value());
    EXPECT_TRUE(highlighting());
    until([&] { return model().isRecording(); });
    EXPECT_EQ(model().status(), QStringLiteral("Recording"));
    // The menu and the panel row offer to stop.
    EXPECT_EQ(appCommands::title(AppCommand::recordDemo, model()),
              QStringLiteral("Stop Recording"));
    {
        const std::lock_guard lock(m_writes->mutex);
        ASSERT_EQ(m_writes->opened.size(), 1u);
        EXPECT_EQ(m_writes->opened.front().width, 1440); // the whole screen
        EXPECT_EQ(m_writes->opened.front().height, 900);
    }

    // The running time reaches the recording state alone, not the model's observers.
    int modelChanges = 0;
    QObject::connect(&model(), &AppModel::changed, [&] { ++modelChanges; });
    advance(0.4);
    EXPECT_DOUBLE_EQ(model().recordingElapsed(), 0.4);
    EXPECT_EQ(modelChanges, 0);

    appCommands::run(AppCommand::recordDemo, model());
    EXPECT_EQ(model().status(), kFinishing);
    EXPECT_TRUE(model().isRecording()); // until the file is done
    until([&] { return !model().isRecording(); });
    ASSERT_EQ(reviews().size(), 1u) << model().status().toStdString();
    const QString path = reviews().front();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("pelto-")));
    EXPECT_TRUE(QFileInfo::exists(path));
    // The finishing text does not outlive the recording.
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    EXPECT_FALSE(ClickHighlightController::shared().isMonitoring());
    EXPECT_EQ(m_presses->subscribers(), 0u);

    // A new recording shows the last running time until its own first tick.
    startWholeScreen();
    EXPECT_DOUBLE_EQ(model().recordingElapsed(), 0.4);
    advance(0.2);
    EXPECT_DOUBLE_EQ(model().recordingElapsed(), 0.2);
    EXPECT_FALSE(stopAndWait().isEmpty());
    EXPECT_EQ(reviews().size(), 2u); // one review per recording
}

TEST_F(RecordingCommandsTest, AStatusWrittenWhileFinishingStaysAndTheLengthLimitEndsInReady)
{
    startWholeScreen();
    model().toggleRecording();
    model().setStatus(QStringLiteral("Copied"));
    until([&] { return !model().isRecording(); });
    EXPECT_EQ(model().status(), QStringLiteral("Copied"));
    EXPECT_EQ(reviews().size(), 1u);

    // The recorder stops by itself after 120 s; nothing asked to finish, yet the recording
    // is over.
    startWholeScreen();
    advance(RecordingService::maximumLength + RecordingService::tickInterval);
    until([&] { return !model().isRecording(); });
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    EXPECT_EQ(reviews().size(), 2u);
    EXPECT_FALSE(highlighting());
}

TEST_F(RecordingCommandsTest, RecordRegionPicksAnAreaOrStopsTheRunningRecording)
{
    const LastRegion area{Rect(100, 200, 301, 201), Rect(0, 0, 1440, 900)};
    struct Case {
        const char *name;
        std::function<void(FakeCapturePickers &)> answer;
        bool records;
        QString status; // after the pick, when nothing records
    };
    const Case cases[] = {
        {"cancelled", [](FakeCapturePickers &p) { p.cancelRegion(); }, false,
         QStringLiteral("Ready")},
        {"an image without a remembered area",
         [](FakeCapturePickers &p) {
             p.region.reset();
             p.pickImage(solidImage(10, 10));
         },
         false, QStringLiteral("Ready")},
        {"failed",
         [](FakeCapturePickers &p) {
             p.regionPicks.back().completion(
                 PickOutcome<Image>(CaptureError::denied(QStringLiteral("The X server refused."))));
         },
         false, QStringLiteral("The X server refused.")},
        {"picked",
         [&](FakeCapturePickers &p) { p.pickImage(solidImage(301, 201), area); },
         true,
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t opened = writersOpened();
        model().recordRegion();
        EXPECT_EQ(model().status(), QStringLiteral("Select area to record"));
        ASSERT_FALSE(m_pickers->regionPicks.empty());
        EXPECT_EQ(m_pickers->regionPicks.back().mode, RegionPickMode::capture);
        EXPECT_FALSE(highlighting()); // not while picking
        c.answer(*m_pickers);
        if (!c.records) {
            EXPECT_EQ(model().status(), c.status);
            EXPECT_FALSE(highlighting());
            QCoreApplication::processEvents();
            EXPECT_EQ(writersOpened(), opened);
            EXPECT_FALSE(model().isRecording());
            continue;
        }
        EXPECT_EQ(model().status(), kStarting);
        EXPECT_EQ(model().recordingRegion(), std::optional<Rect>(area.cocoaRect));
        until([&] { return model().isRecording(); });
        const std::lock_guard lock(m_writes->mutex);
        EXPECT_EQ(m_writes->opened.back().width, 300); // even sides for H.264
        EXPECT_EQ(m_writes->opened.back().height, 200);
    }

    // While recording, the same command stops and opens no picker.
    const size_t picks = m_pickers->regionPicks.size();
    model().recordRegion();
    EXPECT_EQ(model().status(), kFinishing);
    EXPECT_EQ(m_pickers->regionPicks.size(), picks);
    until([&] { return !model().isRecording(); });
    // The review opens once the file is finished, which may be an event after the end.
    until([&] { return reviews().size() == 1u; });
}

TEST_F(RecordingCommandsTest, AFailedStartIsReportedAndTheNextCommandStartsAfresh)
{
    m_failOpen = true;
    model().toggleRecording();
    const QString reason = RecordingError::media(MediaError(MediaError::Kind::encoderMissing,
                                                            QStringLiteral("libx264")))
                               .message();
    until([&] { return model().status() == reason; });
    EXPECT_FALSE(model().isRecording());
    EXPECT_FALSE(highlighting());
    EXPECT_TRUE(reviews().empty());

    m_failOpen = false;
    startWholeScreen();
    EXPECT_EQ(model().status(), QStringLiteral("Recording"));
    EXPECT_FALSE(stopAndWait().isEmpty());
}

TEST_F(RecordingCommandsTest, WithoutScreenAccessNothingStartsOrOpens)
{
    m_server->accessAnswer = {false, QStringLiteral("This session has no X server.")};
    model().toggleRecording();
    EXPECT_EQ(model().status(), QStringLiteral("This session has no X server."));
    model().recordRegion();
    EXPECT_TRUE(m_pickers->regionPicks.empty());

    // Access lost while the area was being picked: checked again before starting.
    m_server->accessAnswer = {true, {}};
    model().recordRegion();
    m_server->accessAnswer = {false, QStringLiteral("This session has no X server.")};
    m_pickers->pickImage(solidImage(50, 50), LastRegion{Rect(0, 0, 50, 50), Rect(0, 0, 1440, 900)});
    EXPECT_EQ(model().status(), QStringLiteral("This session has no X server."));
    QCoreApplication::processEvents();
    EXPECT_EQ(writersOpened(), 0u);
    EXPECT_FALSE(highlighting());
}
