/*
 * Tests RecordingReviewView, the window that shows a finished recording, with every slow step
 * replaced by fixture callbacks. exportZoom records its source, its caption count and the engine's
 * zoom, then moves the camera; transcribe and saveVideo return whatever answer the test set. zoom
 * and caption run their work in the background, and the tests pump events until isBusy turns false
 * before reading status, shownFile and captions. The cases cover repeated exports from the raw
 * file, failure messages, disabled buttons while busy, per-window cursor engines, a window
 * destroyed mid-export and the frame-loss note.
 */
#include "Recording/RecordingReviewView.h"

#include "support/DrainEvents.h"
#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace vintrel;

namespace {

// Pumps the event loop until the condition holds and returns whether it did, so the view can take
// in its background results while the test waits.
bool reviewWaitUntil(const std::function<bool()> &condition)
{
    return vintrel::testing::processEventsUntil(condition);
}

const QString kRaw = QStringLiteral("/tmp/vintrel/pelto-1234.mp4");

class ReviewTest : public ::testing::Test {
protected:
    // Each answer stays unset until a test assigns it, and the callbacks dereference it, so a test
    // must set the answer before it triggers the matching action.
    std::optional<Result<QString, RecordingError>> exportAnswer;
    std::optional<Result<std::vector<CaptionCue>, RecordingError>> transcribeAnswer;
    std::optional<Result<QString, ExportError>> saveAnswer;
    std::vector<QString> exportSources;
    std::vector<size_t> exportCaptionCounts;
    std::vector<QString> saved;
    std::vector<double> exportZooms; // the engine's zoom when each export began

    // Two samples at the same point a second apart give the engine a steady cursor to follow.
    std::unique_ptr<RecordingReviewView> view = make({{0.0, {10, 10}}, {1.0, {10, 10}}});

    std::unique_ptr<RecordingReviewView> make(std::vector<CursorSample> samples)
    {
        RecordingReviewView::Setup setup;
        // No media player is built, so the tests need no playback.
        setup.player = false;
        setup.exportZoom = [this](const QString &source, const std::vector<CaptionCue> &captions,
                                  AutoZoomEngine &engine) {
            exportSources.push_back(source);
            exportCaptionCounts.push_back(captions.size());
            exportZooms.push_back(engine.smoothedZoom());
            // Asking for a camera rectangle advances the engine's smoothing, which the next export
            // then sees as a zoom above resting.
            engine.cameraRect(0.5, Size(100, 100));
            return *exportAnswer;
        };
        setup.transcribe = [this](const QString &) { return *transcribeAnswer; };
        setup.saveVideo = [this](const QString &source) {
            saved.push_back(source);
            return *saveAnswer;
        };
        return std::make_unique<RecordingReviewView>(kRaw, std::move(samples), setup);
    }

    void runZoom()
    {
        view->zoom();
        EXPECT_TRUE(view->isBusy());
        // Busy must already be true when zoom returns, showing that the export runs in the
        // background.
        ASSERT_TRUE(reviewWaitUntil([&] { return !view->isBusy(); }));
    }
    void runCaptions()
    {
        view->caption();
        ASSERT_TRUE(reviewWaitUntil([&] { return !view->isBusy(); }));
    }
};

} // namespace

TEST_F(ReviewTest, OpensReadyOnTheRawRecording)
{
    EXPECT_EQ(view->status(), QStringLiteral("Raw capture ready"));
    EXPECT_EQ(view->shownFile(), kRaw);
    EXPECT_FALSE(view->isBusy());
    EXPECT_GE(view->minimumWidth(), 680);
}

TEST_F(ReviewTest, ZoomedExportReplacesTheFileAndASecondOneStartsFromTheRawRecording)
{
    exportAnswer = QStringLiteral("/tmp/vintrel/pelto-zoom-A.mp4");
    runZoom();
    EXPECT_EQ(view->status(), QStringLiteral("Auto-zoom export ready"));
    EXPECT_EQ(view->shownFile(), QStringLiteral("/tmp/vintrel/pelto-zoom-A.mp4"));
    exportAnswer = QStringLiteral("/tmp/vintrel/pelto-zoom-B.mp4");
    runZoom();
    EXPECT_EQ(exportSources, (std::vector<QString>{kRaw, kRaw}));
    EXPECT_EQ(view->shownFile(), QStringLiteral("/tmp/vintrel/pelto-zoom-B.mp4"));
    // The camera goes on from where the first export left it.
    ASSERT_EQ(exportZooms.size(), 2u);
    EXPECT_EQ(exportZooms[0], AutoZoomEngine::restingZoom);
    EXPECT_GT(exportZooms[1], AutoZoomEngine::restingZoom);

    // Saving takes the file currently shown, and the status names only its file name.
    saveAnswer = QStringLiteral("/home/u/Movies/clip.mp4");
    view->saveVideo();
    EXPECT_EQ(saved.back(), QStringLiteral("/tmp/vintrel/pelto-zoom-B.mp4"));
    EXPECT_EQ(view->status(), QStringLiteral("Saved clip.mp4"));
}

TEST_F(ReviewTest, FailedExportShowsTheMessageAndKeepsTheEarlierFile)
{
    exportAnswer = RecordingError::exportFailed();
    runZoom();
    EXPECT_EQ(view->status(), RecordingError::exportFailed().message());
    EXPECT_EQ(view->shownFile(), kRaw);
    EXPECT_FALSE(view->isBusy());
}

TEST_F(ReviewTest, CaptionsAreCountedReplacedAndKeptOnFailure)
{
    transcribeAnswer = std::vector<CaptionCue>{{0, 1, QStringLiteral("hi")}};
    runCaptions();
    EXPECT_EQ(view->status(), QStringLiteral("1 caption cues"));
    // A failed transcription leaves the earlier single cue in place.
    transcribeAnswer = RecordingError::media(MediaError(MediaError::Kind::speechFailed));
    runCaptions();
    EXPECT_EQ(view->status(), MediaError(MediaError::Kind::speechFailed).message());
    EXPECT_EQ(view->captions().size(), 1u);

    exportAnswer = QStringLiteral("/tmp/vintrel/pelto-zoom-C.mp4");
    runZoom();
    EXPECT_EQ(exportCaptionCounts.back(), 1u) << "the next export burns the cues in";

    // An empty successful result clears the cues and reports that no speech was found.
    transcribeAnswer = std::vector<CaptionCue>{};
    runCaptions();
    EXPECT_EQ(view->status(), QStringLiteral("No speech found"));
    EXPECT_TRUE(view->captions().empty());
}

TEST_F(ReviewTest, BusyWindowIgnoresTheOtherActionButSaves)
{
    exportAnswer = QStringLiteral("/tmp/vintrel/pelto-zoom-D.mp4");
    transcribeAnswer = std::vector<CaptionCue>{};
    saveAnswer = ExportError::cancelled();
    view->zoom();
    // caption while the zoom runs is ignored: the status stays on the zoom.
    view->caption();
    EXPECT_EQ(view->status(), QStringLiteral("Applying cursor-follow zoom…"));
    // Only the Save button stays enabled while busy.
    for (QPushButton *button : view->findChildren<QPushButton *>()) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_EQ(button->isEnabled(), button->text() == QStringLiteral("Save MP4"));
    }
    view->saveVideo(); // cancelled: nothing changes
    EXPECT_EQ(view->status(), QStringLiteral("Applying cursor-follow zoom…"));
    EXPECT_EQ(saved.back(), kRaw) << "the export has not finished yet";
    ASSERT_TRUE(reviewWaitUntil([&] { return !view->isBusy(); }));
    EXPECT_EQ(exportSources.size(), 1u);
    EXPECT_EQ(view->status(), QStringLiteral("Auto-zoom export ready"));

    // A file system error's message follows a dash in the status.
    saveAnswer = ExportError::fileSystem(QStringLiteral("Disk full."));
    view->saveVideo();
    EXPECT_EQ(view->status(), QStringLiteral("Save failed — Disk full."));
}

TEST_F(ReviewTest, EachWindowKeepsTheCursorPathOfItsOwnRecording)
{
    // Each view keeps the shared engine's samples as they were when it was built, so a later
    // change leaves earlier windows untouched.
    AutoZoomEngine::shared().setSamples({{0.0, {1, 2}}});
    RecordingReviewView first(kRaw);
    AutoZoomEngine::shared().setSamples({{0.0, {3, 4}}});
    RecordingReviewView second(kRaw);
    ASSERT_EQ(first.engine().samples().size(), 1u);
    EXPECT_EQ(first.engine().samples().front().point, Point(1, 2));
    EXPECT_EQ(second.engine().samples().front().point, Point(3, 4));
}

TEST_F(ReviewTest, AWindowClosedDuringItsExportTakesNoResultAndTheExportKeepsItsEngine)
{
    // Atomics, because the export callback runs in the background while the test reads these flags
    // from its event loop.
    std::atomic<bool> began{false};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    RecordingReviewView::Setup setup;
    setup.player = false;
    setup.exportZoom = [&](const QString &, const std::vector<CaptionCue> &,
                           AutoZoomEngine &engine) -> Result<QString, RecordingError> {
        began = true;
        QElapsedTimer waited;
        waited.start();
        // Waits for release for at most five seconds, so a stuck test cannot hang forever.
        while (!release && waited.elapsed() < 5000)
            QThread::msleep(1);
        // The window is gone by now; its engine must not be.
        engine.cameraRect(0.5, Size(100, 100));
        ended = true;
        return QStringLiteral("/tmp/vintrel/pelto-zoom-late.mp4");
    };
    auto closing = std::make_unique<RecordingReviewView>(
        kRaw, std::vector<CursorSample>{{0.0, {10, 10}}, {1.0, {10, 10}}}, setup);
    closing->zoom();
    ASSERT_TRUE(reviewWaitUntil([&] { return began.load(); }));
    // Destroys the window while its export is still held inside the callback.
    closing.reset();
    release = true;
    ASSERT_TRUE(reviewWaitUntil([&] { return ended.load(); }));
    // The finished export's report reaches nobody (a report to the closed window would touch
    // freed memory here).
    vintrel::testing::drainEvents();
}

// The loss is told beside the status when more than one frame in fifty was lost, with its
// count, and stays when the status changes.
TEST_F(ReviewTest, TellsBesideTheStatusHowManyFramesWereLostWhenMoreThanTwoPercent)
{
    struct Case {
        std::optional<FrameLoss> loss;
        QString told;
    };
    // An empty FrameLoss tells nothing, and 6 of 300 is exactly 2 %, which also tells nothing. 7
    // of 300 is above 2 % and is told.
    const Case cases[] = {
        {FrameLoss{}, QString()},
        {FrameLoss{6, 300}, QString()},
        {FrameLoss{7, 300}, QStringLiteral("Lost 7 of 300 frames")},
        {FrameLoss{113, 315}, QStringLiteral("Lost 113 of 315 frames")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.told.toStdString());
        RecordingReviewView::Setup setup;
        setup.player = false;
        setup.loss = each.loss;
        setup.saveVideo = [](const QString &) -> Result<QString, ExportError> {
            return QStringLiteral("/tmp/vintrel/saved.mp4");
        };
        RecordingReviewView review(kRaw, {}, setup);
        // Shown so that the visibility of the labels can be checked.
        review.show();
        EXPECT_EQ(review.status(), QStringLiteral("Raw capture ready"));
        EXPECT_EQ(review.lossNote(), each.told);
        const auto labels = review.findChildren<QLabel *>();
        const bool shown = std::any_of(labels.begin(), labels.end(), [&](QLabel *label) {
            return label->isVisible() && label->text() == each.told;
        });
        EXPECT_EQ(shown, !each.told.isEmpty());
        // Saving changes the status, and the loss note must outlast that change.
        review.saveVideo();
        ASSERT_TRUE(reviewWaitUntil([&] { return review.status() != "Raw capture ready"; }));
        EXPECT_EQ(review.lossNote(), each.told);
    }
}
