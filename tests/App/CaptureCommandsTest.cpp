/*
 * Drives the model's capture commands against the fixture's fakes: pickers the test answers by
 * hand, a fake display server, clipboard and views, and a clock moved by advance(). Each test
 * calls a command, answers or cancels the pick it opened, then checks the status text, what was
 * grabbed, the history and the log. The status recorder below keeps each distinct status the model
 * shows, so a whole countdown can be checked as one sequence. The last test runs overlapping
 * capture requests to check that each one runs its own after-capture list or leaves a log line
 * saying why it did not.
 */
#include "CaptureFixture.h"

#include "Capture/CaptureService.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "support/FakeApertium.h"
#include "support/ScopedShared.h"

#include <cmath>
#include <limits>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Adds a status recorder on top of the capture fixture.
class CaptureCommandsTest : public CaptureFixture {
protected:
    // Every status the model shows from now on, in order.
    QStringList &watchStatus()
    {
        // m_watch is the connection's context, so the slot stops when the fixture is torn down. On
        // each change signal the slot appends the status only when it differs from the last one
        // kept, so signals that leave the text the same add nothing.
        QObject::connect(&model(), &AppModel::changed, &m_watch, [this] {
            if (m_statuses.isEmpty() || m_statuses.last() != model().status())
                m_statuses << model().status();
        });
        // Returns a reference to the live list, which keeps filling as the test goes on.
        return m_statuses;
    }

    // Serves only as the context object of the status connection.
    QObject m_watch;
    QStringList m_statuses;
};

} // namespace

TEST_F(CaptureCommandsTest, CountdownLengthsRoundHalvesAwayAndFallBackOnNonNumbers)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // Each case gives the seconds asked for, or none, and the countdown length expected when the
    // default is 5.
    const struct {
        std::optional<double> seconds;
        std::int64_t length;
    } cases[] = {
        {2.4, 2},    {2.5, 3},          {0, 1},
        {0.4, 1},    {-7, 1},           {-2.5, 1},
        {45, 45},    {std::nullopt, 5}, {inf, 5},
        {-inf, 5},   {std::nan(""), 5}, {1e300, std::numeric_limits<std::int64_t>::max()},
        {-1e300, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds ? std::to_string(*c.seconds) : std::string("none"));
        // Halves round away from zero (2.5 gives 3), and results below 1 become 1 (0.4, 0, -7,
        // -2.5). None, the infinities and NaN fall back to the default 5. 1e300 saturates at the
        // int64 maximum, while -1e300 gives 1.
        EXPECT_EQ(AppModel::countdownLength(c.seconds, 5), c.length);
    }
}

TEST_F(CaptureCommandsTest, ACountdownShowsEachSecondThenCapturesTheScreenUnderThePointer)
{
    // Two screens; the pointer rests on the second one at the end of the countdown.
    m_server->root = QImage(2720, 1024, QImage::Format_ARGB32_Premultiplied);
    // The root spans both screens side by side: 1440 + 1280 = 2720 wide, and 1024 high for the
    // taller one.
    m_server->root.fill(Qt::darkGreen);
    m_server->screenList = {monitor(1, Rect(0, 0, 1440, 900), true),
                            monitor(2, Rect(1440, 0, 1280, 1024), false)};
    // x 2000 lies inside the second screen's 1440 to 2720 range, so that screen is the one
    // captured.
    m_server->pointer = PointerPlace{Point(2000, 500), 0};
    // delayedCapture(std::nullopt) below takes its length from this preference.
    CapturePreferences::setDelayedCaptureSeconds(3);
    QStringList &statuses = watchStatus();

    // Starts the three-second countdown; the badge shows at once and the status reads the first of
    // the counts.
    model().delayedCapture(std::nullopt);
    EXPECT_TRUE(m_countdownBadge->isShown());
    advance(1);
    advance(1);
    EXPECT_TRUE(model().isCountingDown());
    // The third second ends the countdown, and the badge hides before the grab starts.
    advance(1);
    EXPECT_FALSE(m_countdownBadge->isShown());
    // The grab runs off the GUI thread, so the test pumps events until the image arrives.
    until([&] { return model().capturedImage().has_value(); });
    // The second screen's size shows that the capture follows the pointer, not the primary.
    EXPECT_EQ(model().capturedImage()->size(), Size(1280, 1024));
    EXPECT_EQ(statuses, (QStringList{"Capturing in 3s", "Capturing in 2s", "Capturing in 1s",
                                     "Capturing screen…", "Ready"}));
}

TEST_F(CaptureCommandsTest, CancellingResetsTheStatusOnlyWhileTheCountdownShows)
{
    // First case: cancel while the countdown is still showing.
    model().delayedCapture(3);
    advance(1);
    model().cancelDelayedCapture();
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    EXPECT_FALSE(m_countdownBadge->isShown());

    // Second case: a region pick starts while a countdown runs, and the pick's status must survive
    // the cancel.
    model().delayedCapture(3);
    model().captureRegion();
    ASSERT_EQ(model().status(), QStringLiteral("Select a region"));
    model().cancelDelayedCapture();
    EXPECT_EQ(model().status(), QStringLiteral("Select a region"));

    // Well past both countdowns' three seconds, neither may have grabbed anything.
    advance(10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model().capturedImage());
    EXPECT_TRUE(m_server->grabbedAreas.empty());
}

TEST_F(CaptureCommandsTest, ASecondCountdownReplacesTheFirstAndCapturesOnce)
{
    // A first countdown of 5 seconds; two pass before a 3-second one replaces it.
    model().delayedCapture(5);
    advance(2);
    model().delayedCapture(3);
    EXPECT_EQ(model().status(), QStringLiteral("Capturing in 3s"));
    // 2.5 seconds into the second countdown, 0.5 remain, shown rounded up as 1s.
    advance(2.5);
    EXPECT_EQ(model().status(), QStringLiteral("Capturing in 1s"));
    advance(0.5);
    until([&] { return model().capturedImage().has_value(); });
    // The first countdown's five seconds have also run out by now. History and grab counts of 1
    // show its timer no longer fires.
    advance(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().history().size(), 1u);
    EXPECT_EQ(m_server->grabbedAreas.size(), 1u);
}

TEST_F(CaptureCommandsTest, ARegionPickReachesTheHubOrEndsInReady)
{
    model().captureRegion();
    EXPECT_EQ(model().status(), QStringLiteral("Select a region"));
    ASSERT_EQ(m_pickers->regionPicks.size(), 1u);
    EXPECT_EQ(m_pickers->regionPicks[0].mode, RegionPickMode::capture);
    // A cancelled region pick returns the status to Ready and leaves no capture.
    m_pickers->cancelRegion();
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    EXPECT_FALSE(model().capturedImage());

    // The area and its screen's frame, which are stored as the last region once the pick delivers
    // an image.
    const LastRegion area{Rect(100, 100, 200, 150), Rect(0, 0, 1440, 900)};
    model().captureRegion();
    m_pickers->pickImage(solidImage(200, 150), area);
    ASSERT_TRUE(model().capturedImage());
    EXPECT_EQ(model().lastRegion(), area);
}

TEST_F(CaptureCommandsTest, AWindowPickKeepsThePickersReasonWhenItEndsWithNothing)
{
    model().captureWindow();
    EXPECT_EQ(model().status(), QStringLiteral("Select a window"));
    // The picker ends with nothing while the status still asks for a selection, so the model falls
    // back to Ready.
    m_pickers->windowPicks.back()(pickedNothing<Image>());
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));

    model().captureWindow();
    // Plays a picker that sets its own reason before ending with nothing; the model must not
    // overwrite that reason with Ready.
    model().setStatus(QStringLiteral("No windows available to capture."));
    m_pickers->windowPicks.back()(pickedNothing<Image>());
    EXPECT_EQ(model().status(), QStringLiteral("No windows available to capture."));
}

TEST_F(CaptureCommandsTest, ADisplayCaptureRunsOffTheGuiThreadAndShowsItsErrors)
{
    model().captureDisplay();
    ASSERT_EQ(m_pickers->displayPicks.size(), 1u);
    // A display pick that ends with nothing returns to Ready.
    m_pickers->displayPicks.back()(pickedNothing<CaptureScreen>());
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));

    // Gets the fake server's list of displays, so the picker can be answered with a real one.
    const ShareableContent content = CaptureService::shareable({}).value();
    model().captureDisplay();
    m_pickers->displayPicks.back()(PickOutcome<CaptureScreen>(content.displays().front()));
    // The status stays at capturing while the grab runs on a worker thread.
    EXPECT_EQ(model().status(), QStringLiteral("Capturing display…"));
    until([&] { return model().capturedImage().has_value(); });
    // The whole primary display, 1440 by 900, comes back.
    EXPECT_EQ(model().capturedImage()->size(), Size(1440, 900));

    // Makes the next grab fail, since its number equals the count of grabs so far.
    m_server->failGrabNumber = int(m_server->grabbedAreas.size());
    model().captureDisplay();
    m_pickers->displayPicks.back()(PickOutcome<CaptureScreen>(content.displays().front()));
    until([&] { return model().status() != QStringLiteral("Capturing display…"); });
    // A failed grab ends in an error status, not Ready, and adds nothing to the history.
    EXPECT_NE(model().status(), QStringLiteral("Ready"));
    EXPECT_EQ(model().history().size(), 1u);
}

TEST_F(CaptureCommandsTest, WithoutScreenAccessNoPickerOpensAndTheReasonShows)
{
    // Screen access is refused with a reason that the model must show as given.
    m_server->accessAnswer = {false, QStringLiteral("No X11 session: the screen cannot be read.")};
    // Each of these five commands checks access first; none may open a picker or start a
    // countdown.
    model().captureRegion();
    model().captureScrolling();
    model().captureInstantOCR();
    model().repeatLastRegion();
    model().delayedCapture(3);
    EXPECT_TRUE(m_pickers->regionPicks.empty());
    EXPECT_FALSE(model().isCountingDown());
    EXPECT_EQ(model().status(), QStringLiteral("No X11 session: the screen cannot be read."));
}

TEST_F(CaptureCommandsTest, RepeatWithoutAnAreaIsARegionPick)
{
    // No region has been picked yet, so repeat falls back to asking for one.
    model().repeatLastRegion();
    ASSERT_EQ(m_pickers->regionPicks.size(), 1u);
    EXPECT_EQ(model().status(), QStringLiteral("Select a region"));
}

TEST_F(CaptureCommandsTest, RepeatOnAVanishedScreenTakesTheSameAreaOnThePrimary)
{
    // Picked on a screen right of the primary that is gone now; 1440 x 900 stays.
    const LastRegion area{Rect(100, 100, 200, 150), Rect(1440, 0, 1280, 1024)};
    model().captureRegion();
    m_pickers->pickImage(solidImage(200, 150), area);
    // Clears the pick's own record, so only the repeat's grab is counted below.
    m_server->grabbedAreas.clear();

    // The saved screen frame at x 1440 matches no screen now, so the same offsets are used on the
    // primary.
    model().repeatLastRegion();
    EXPECT_EQ(model().status(), QStringLiteral("Repeating last area"));
    // A history of 2 means the first pick plus the repeat.
    until([&] { return model().history().size() == 2; });
    EXPECT_EQ(model().capturedImage()->size(), Size(200, 150));
    ASSERT_EQ(m_server->grabbedAreas.size(), 1u);
    // y down from the primary's top: 900 − (100 + 150).
    EXPECT_EQ(m_server->grabbedAreas[0], Rect(100, 650, 200, 150));
}

TEST_F(CaptureCommandsTest, ScrollingNeedsSyntheticInputAndACancelledPickEndsInReady)
{
    // Without synthetic input the scroll cannot be driven, so the command stops before any pick.
    m_server->synthesizesInput = false;
    model().captureScrolling();
    EXPECT_EQ(model().status(),
              QStringLiteral("Scrolling capture needs the XTEST extension of the X server."));
    EXPECT_TRUE(m_pickers->regionPicks.empty());

    m_server->synthesizesInput = true;
    model().captureScrolling();
    EXPECT_EQ(model().status(), QStringLiteral("Select area to scroll"));
    m_pickers->cancelRegion();
    EXPECT_EQ(model().status(), QStringLiteral("Ready"));
    // A cancelled pick never shows the scrolling panel.
    EXPECT_FALSE(m_scrollingPanel->panel());
}

TEST_F(CaptureCommandsTest, APageThatDoesNotScrollEndsWithTheMessageAndThePanelHidden)
{
    // The root never changes, so the second page is the first again. The pointer rests on
    // another program's window over the area.
    m_server->pointer = PointerPlace{Point(300, 400), 77};
    // The picked area runs from 100,300 to 500,600 and so holds the pointer at 300,400, over
    // window 77.
    model().captureScrolling();
    m_pickers->pickImage(solidImage(400, 300),
                         LastRegion{Rect(100, 300, 400, 300), Rect(0, 0, 1440, 900)});
    // The panel shows as soon as the area is picked and scrolling begins.
    EXPECT_TRUE(m_scrollingPanel->panel());
    // Scrolling runs off the GUI thread, so the test waits until the status leaves the running
    // text.
    until([&] { return model().status() != QStringLiteral("Scrolling capture…"); });
    EXPECT_EQ(model().status(),
              QStringLiteral("The page did not scroll. Try reverse scroll in Settings."));
    EXPECT_FALSE(m_scrollingPanel->panel());
    // The picked image itself is never a capture.
    EXPECT_TRUE(model().history().empty());
}

// The command refuses an engine that cannot run before any pick and opens its settings; a
// fresh profile of a build without a cloud address goes straight to Apertium.
TEST_F(CaptureCommandsTest, TranslateAreaOpensTheTranslateTabForAnEngineThatCannotRun)
{
    // Puts a fake translation engine in the shared slot for this test; each case sets its
    // installed language pairs.
    ScopedShared<Apertium, FakeApertium> apertium;
    struct Case {
        const char *name;
        std::optional<TranslateEngineKind> stored;
        QString cloudAddress;
        QStringList pairs;
        QString refusal; // empty: the area picker opens
    };
    const QString chooseEngine =
        QStringLiteral("Translation isn't set up. Choose an engine in Settings.");
    const QString https = QStringLiteral("https://translate.example.com/api/translate");
    // Each case sets a stored engine (none for a fresh profile), a cloud address and the installed
    // pairs, and names the refusal expected.
    const std::vector<Case> cases{
        {"fresh profile, no cloud address", std::nullopt, "", {"spa-eng"}, ""},
        {"cloud chosen, no cloud address",
         TranslateEngineKind::cloud,
         "",
         {"spa-eng"},
         chooseEngine},
        {"fresh profile, no cloud address, no pair", std::nullopt, "", {}, chooseEngine},
        {"Apertium chosen without a pair, cloud configured",
         TranslateEngineKind::apple,
         https,
         {},
         QStringLiteral(
             "On-device translation isn't set up. Switch to Translate API in Settings.")},
        {"cloud configured", TranslateEngineKind::cloud, https, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the address, even an empty one, so no case inherits the address of the
        // case before.
        translatePreferenceKeys::endpoint.set(c.cloudAddress);
        if (c.stored)
            TranslateSettings::setEngine(*c.stored);
        else
            translatePreferenceKeys::engine.remove();
        // The pairs the fake engine reports as installed.
        apertium->installed = c.pairs;
        // Counts the picks before the command, to tell whether it opened one.
        const std::size_t picks = m_pickers->regionPicks.size();
        model().captureTranslate();
        if (c.refusal.isEmpty()) {
            ASSERT_EQ(m_pickers->regionPicks.size(), picks + 1);
            // Ends the opened pick with nothing, so the in-flight flag clears before the next
            // case.
            m_pickers->regionPicks.back().completion(pickedNothing<Image>());
            continue;
        }
        // A refused command opens no picker.
        EXPECT_EQ(m_pickers->regionPicks.size(), picks);
        EXPECT_EQ(model().status(), c.refusal);
        // The settings open on the Translate pane.
        ASSERT_FALSE(m_views->settingsShown.empty());
        EXPECT_EQ(m_views->settingsShown.back(), QStringLiteral("translate"));
        // Cleared so that the next case's check sees only its own opening.
        m_views->settingsShown.clear();
    }
}

TEST_F(CaptureCommandsTest, TranslateAreaIsNeverLeftInFlight)
{
    // A configured cloud engine, so every call below reaches the picker.
    translatePreferenceKeys::endpoint.set(QStringLiteral("https://translate.example.com/api"));
    TranslateSettings::setEngine(TranslateEngineKind::cloud);
    // A cancelled pick, a displaced one (also nothing) and a failed one each clear the flag.
    const PickOutcome<Image> endings[] = {pickedNothing<Image>(), pickedNothing<Image>(),
                                          PickOutcome<Image>(CaptureError::noDisplay())};
    // Each ending gets a full round: a start, a refused second start, then the ending.
    for (const PickOutcome<Image> &ending : endings) {
        model().captureTranslate();
        EXPECT_TRUE(model().isCaptureTranslateInFlight());
        // A second start while the first is in flight is turned away without a new pick.
        model().captureTranslate();
        EXPECT_EQ(model().status(), QStringLiteral("Translation already in progress"));
        // The pointer difference is the loop index, so exactly one pick has opened per round: 1,
        // 2, then 3.
        EXPECT_EQ(m_pickers->regionPicks.size(), std::size_t(&ending - endings + 1));
        EXPECT_EQ(m_pickers->regionPicks.back().mode, RegionPickMode::translate);
        // Answers the open pick with this round's ending.
        m_pickers->regionPicks.back().completion(ending);
        EXPECT_FALSE(model().isCaptureTranslateInFlight());
    }

    // A picked area goes to the panel with its screen; the flag clears when it finishes.
    model().captureTranslate();
    const LastRegion area{Rect(10, 10, 100, 50), Rect(0, 0, 1440, 900)};
    // The delivered image and area go to the translation view rather than becoming a capture.
    m_pickers->pickImage(solidImage(100, 50), area);
    EXPECT_EQ(model().status(), QStringLiteral("Translating…"));
    ASSERT_EQ(m_views->translations.size(), 1u);
    // The view gets the screen frame of the area, not the area itself.
    EXPECT_EQ(m_views->translations[0].frame, area.screenFrame);
    EXPECT_TRUE(model().isCaptureTranslateInFlight());
    // The view's finish callback clears the flag.
    m_views->translations[0].onFinished();
    EXPECT_FALSE(model().isCaptureTranslateInFlight());
    EXPECT_FALSE(model().capturedImage());
}

TEST_F(CaptureCommandsTest, CopyTextPutsTheTextOnTheClipboardOrSaysThereIsNone)
{
    model().setStatus(QStringLiteral("Earlier"));
    // The OCR command opens a region pick in OCR mode.
    model().captureInstantOCR();
    EXPECT_EQ(m_pickers->regionPicks.back().mode, RegionPickMode::ocr);
    m_pickers->cancelRegion();
    // A cancelled OCR pick leaves the earlier status as it was, unlike the region command, which
    // goes to Ready.
    EXPECT_EQ(model().status(), QStringLiteral("Earlier"));

    EXPECT_TRUE(m_views->outcomes.isEmpty());

    // No text, or a recognition that failed: the status, the notice and one line of the log
    // say so each time, and the clipboard keeps what it held.
    m_clipboard->text = QStringLiteral("kept");
    // An empty string and a failed recognition both count as no text.
    const Result<QString, OCRError> nothing[] = {QString(), OCRError{OCRError::Kind::failed, {}}};
    for (const auto &recognized : nothing) {
        SCOPED_TRACE(recognized ? "no text" : "failed");
        // Counts the log lines first, so the check below sees exactly one more line per round.
        const qsizetype lines = log().count(QStringLiteral("No text found"));
        m_views->outcomes.clear();
        // The fake views return this result for the next recognition.
        m_views->recognized = recognized;
        model().captureInstantOCR();
        m_pickers->pickImage(solidImage(50, 50));
        EXPECT_EQ(model().status(), QStringLiteral("No text found"));
        EXPECT_EQ(m_views->outcomes, QStringList{"No text found"});
        EXPECT_EQ(log().count(QStringLiteral("No text found")), lines + 1) << log().toStdString();
        EXPECT_EQ(m_clipboard->text, QStringLiteral("kept"));
    }

    m_views->outcomes.clear();
    m_views->recognized = QStringLiteral("Hello there");
    model().captureInstantOCR();
    // Recognized text goes to the clipboard and the status, with no capture and no notice.
    m_pickers->pickImage(solidImage(50, 50));
    EXPECT_EQ(model().status(), QStringLiteral("Copied OCR text"));
    EXPECT_EQ(m_clipboard->text, QStringLiteral("Hello there"));
    EXPECT_FALSE(model().capturedImage());
    EXPECT_TRUE(m_views->outcomes.isEmpty());

    // A clipboard that does not take the text: no window of ours shows it, so the failure is
    // told, of no capture, and logged.
    std::vector<std::pair<QUuid, QString>> told;
    // Records each export failure signal with its capture id and notice.
    QObject::connect(
        &model(), &AppModel::exportFailed,
        [&](const QUuid &shot, const QString &notice) { told.emplace_back(shot, notice); });
    // The fake clipboard now refuses what it is given.
    m_clipboard->accepts = false;
    m_views->recognized = QStringLiteral("Not taken");
    model().captureInstantOCR();
    m_pickers->pickImage(solidImage(50, 50));
    const QString failure = QStringLiteral("Copy failed — The clipboard did not take it.");
    EXPECT_EQ(model().status(), failure);
    ASSERT_EQ(told.size(), 1u);
    // A null id tells listeners that no capture goes with the failure.
    EXPECT_TRUE(told.front().first.isNull());
    EXPECT_EQ(told.front().second, failure);
    EXPECT_TRUE(log().contains(QStringLiteral("Copy Text failed: The clipboard did not take it.")))
        << log().toStdString();
    // The refused text never replaced what the clipboard held.
    EXPECT_EQ(m_clipboard->text, QStringLiteral("Hello there"));
}

// Requests that overlap, as URLs sent together make them: each capture runs the list it was
// asked with, and a request that ends without its capture says why in the log, its list left
// for the next capture when the user cancelled and dropped when another request took its place.
TEST_F(CaptureCommandsTest, EachRequestRunsItsOwnListOrEndsWithALineSayingWhy)
{
    using T = ThenAction;
    // This preference would open a thumbnail popover. Every request below carries its own list, so
    // the preference must never apply.
    CapturePreferences::setAfterCapture(AfterCaptureAction::thumbnail);
    // Builds a request from its after-capture list and the origin name that the log lines use.
    const auto request = [](const char *origin, std::vector<ThenAction> then) {
        return CaptureRequest{std::move(then), QString::fromLatin1(origin)};
    };
    // Delivers a 60 by 40 image to the open region pick.
    const auto pick = [this] { m_pickers->pickImage(solidImage(60, 40)); };
    // Ends the newest region pick with the given error.
    const auto answerRegion = [this](const CaptureError &error) {
        m_pickers->regionPicks.back().completion(PickOutcome<Image>(error));
    };
    // Each case drives the model, then states the captures and saved files it must add, the
    // pending list left afterwards and, when one is expected, a log line.
    const struct {
        const char *name;
        std::function<void()> drive;
        int captures;                    // new history entries
        int saved;                       // new files in the screenshots folder
        std::vector<ThenAction> pending; // afterwards
        QString line;                    // a line of the log, when one must say why
    } cases[] = {
        {"another URL's list set while the pick is open",
         [&] {
             model().captureRegion(request("A1", {T::save}));
             // A list set after the request began waits for the next capture instead of replacing
             // A1's own save.
             model().setPendingActions({T::pin});
             pick();
         },
         1,
         1,
         {T::pin},
         {}},
        {"two picks at once: the second is turned down while the first prepares",
         [&] {
             model().captureRegion(request("B1", {T::save}));
             // The second request is answered busy, and popping its record lets pick() answer the
             // first.
             model().captureRegion(request("B2", {T::pin}));
             answerRegion(CaptureError::pickerBusy());
             m_pickers->regionPicks.pop_back();
             pick();
         },
         1,
         1,
         {},
         "No capture for B2: another pick is still under way"},
        {"a pick replaced by a newer one",
         [&] {
             model().captureRegion(request("C1", {T::copy}));
             // The picker reports the pick as replaced, which leaves no capture and no pending
             // list.
             answerRegion(CaptureError::pickReplaced());
         },
         0,
         0,
         {},
         "No capture for C1: a newer pick took its place"},
        {"a cancelled pick leaves its list for the next capture",
         [&] {
             model().captureRegion(request("D1", {T::save}));
             // A user's cancel leaves D1's save pending for the next capture.
             m_pickers->cancelRegion();
         },
         0,
         0,
         {T::save},
         "No capture for D1: the pick was cancelled; its actions wait for the next capture"},
        {"a cancelled pick after a newer list keeps the newer one",
         [&] {
             model().captureRegion(request("E1", {T::save}));
             // A newer pending list wins over the cancelled request's own.
             model().setPendingActions({T::pin});
             m_pickers->cancelRegion();
         },
         0,
         0,
         {T::pin},
         "No capture for E1: the pick was cancelled"},
        {"a display that cannot be captured",
         [&] {
             model().captureDisplay(request("F1", {T::save}));
             // A display that cannot be captured keeps F1's list pending, as a cancel does.
             m_pickers->displayPicks.back()(PickOutcome<CaptureScreen>(CaptureError::noDisplay()));
         },
         0,
         0,
         {T::save},
         "No capture for F1: No display available to capture; its actions wait for the next "
         "capture"},
        {"a countdown replaced by a newer one",
         [&] {
             model().delayedCapture(3, request("G1", {T::copy}));
             advance(1);
             // G2 replaces G1 after one second. The pin list set next waits, since G2 runs its own
             // save.
             model().delayedCapture(2, request("G2", {T::save}));
             model().setPendingActions({T::pin});
             // Two seconds finish G2's countdown, so one capture and one saved file follow.
             advance(2);
         },
         1,
         1,
         {T::pin},
         "No capture for G1: a newer delayed capture took its place"},
        {"a cancelled countdown",
         [&] {
             model().delayedCapture(3, request("H1", {T::save}));
             // A cancelled countdown keeps its list pending, though the log line names only the
             // cancel.
             model().cancelDelayedCapture();
         },
         0,
         0,
         {T::save},
         "No capture for H1: the countdown was cancelled"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the pending actions so each case starts from none.
        model().setPendingActions({});
        const std::size_t history = model().history().size();
        const int files = int(savedFiles().size());
        c.drive();
        // Waits for the counts each case must add; cases that add nothing pass at once.
        until([&] { return model().history().size() == history + std::size_t(c.captures); });
        until([&] { return int(savedFiles().size()) == files + c.saved; });
        EXPECT_EQ(model().pendingActions(), c.pending);
        if (!c.line.isEmpty()) {
            EXPECT_TRUE(log().contains(c.line)) << log().toStdString();
        }
    }
    // Each capture ran its own list in place of the preference: no popover opened.
    EXPECT_EQ(m_views->kinds().count("popover"), 0) << m_views->kinds().join(' ').toStdString();
}
