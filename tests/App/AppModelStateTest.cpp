/*
 * Checks the observable state of AppModel through ModelFixture. It covers the empty defaults of a
 * fresh model and the preferences it copies at construction. It checks which writes emit changed()
 * and which topic signal each write fires, and when the open restyle step closes. It also covers
 * how the history loaded from CaptureHistoryStore at start-up merges with captures taken
 * meanwhile, with a clear, and with the history switched off. storeShots and idsOf reduce stored
 * shots to id lists in history order for direct comparison, and TopicLog records which topic
 * signals fired so a case can compare them by name.
 */
#include "support/FakeCaptureFrontEnd.h"
#include "support/ModelFixture.h"

#include "App/CapturePreferences.h"
#include "Recording/RecordingService.h"
#include "Rendering/FrameStyleJson.h"

#include <algorithm>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using AppModelState = ModelFixture;

// Shots on disk, saved oldest first, so the index lists them newest first.
std::vector<QUuid> storeShots(CaptureHistoryStore &store, int count)
{
    std::vector<QUuid> ids;
    for (int i = 0; i < count; ++i) {
        const CaptureShot shot{.image = solidImage(10, 10),
                               .createdAt = QDateTime::currentDateTimeUtc()};
        store.save(shot);
        // Inserting at the front reverses save order: shots saved s1, s2, s3 give the list s3, s2,
        // s1, the newest-first order the model's history is expected to show.
        ids.insert(ids.begin(), shot.id);
    }
    // Flushed before returning, so every save is in the store before a test builds the model and
    // its start-up load reads it.
    store.flush();
    return ids;
}

// Keeps the order of the shots, so a history can be compared element by element with the list
// storeShots returns.
std::vector<QUuid> idsOf(const std::vector<CaptureShot> &shots)
{
    std::vector<QUuid> ids;
    for (const CaptureShot &shot : shots)
        ids.push_back(shot.id);
    return ids;
}

} // namespace

// Takes the model from the fixture with no settle() and no capture. It expects the "Ready" status,
// every optional unset, every list and set empty, nothing to undo, redo or uncrop, no recording or
// live edit, and the default frame style.
TEST_F(AppModelState, AFreshModelHoldsNothing)
{
    AppModel &m = model();
    EXPECT_EQ(m.status(), "Ready");
    EXPECT_FALSE(m.capturedImage() || m.previewImage() || m.lastRegion() || m.marqueeRect() ||
                 m.recordingRegion() || m.currentShotID());
    EXPECT_TRUE(m.annotations().empty() && m.imageOverlays().empty() && m.history().empty() &&
                m.selectedAnnotationIDs().isEmpty() && m.lastQR().isEmpty() &&
                m.pendingActions().empty() && m.undoSnapshots().empty() &&
                m.redoSnapshots().empty());
    EXPECT_EQ(m.canvasFitNonce(), 0);
    EXPECT_FALSE(m.canUndo() || m.canRedo() || m.canUncrop() || m.isRecording() ||
                 m.restyleUndoOpen() || m.isLiveEditing() || m.isCaptureTranslateInFlight());
    EXPECT_EQ(m.recordingElapsed(), 0);
    EXPECT_EQ(m.frameStyle(), FrameStyle());
}

// The preferences are written before the model exists and reset afterwards. The model keeps the
// values it read, so it holds its own copies rather than asking the preferences on each call.
TEST_F(AppModelState, FrameStyleAndDesktopIconsAreReadOnceAtConstruction)
{
    FrameStyle stored;
    // A padding of 12 makes the stored style differ from FrameStyle(), so the EXPECT_NE after the
    // reset can tell the two apart.
    stored.padding = 12;
    CapturePreferences::setFrameStyle(stored);
    CapturePreferences::setHideDesktopIcons(true);
    AppModel &m = model();
    EXPECT_EQ(m.frameStyle(), CapturePreferences::frameStyle());
    EXPECT_TRUE(m.hideDesktopIcons());
    CapturePreferences::setFrameStyle(FrameStyle());
    CapturePreferences::setHideDesktopIcons(false);
    EXPECT_NE(m.frameStyle(), FrameStyle());
    EXPECT_TRUE(m.hideDesktopIcons());
}

// Each of the first four writes repeats the current value, or nullopt on a model with no marquee.
// The count still reaches 4, so a published setter announces even when nothing changes. Pending
// actions and the restyle flag are plain fields and add nothing.
TEST_F(AppModelState, EveryPublishedAssignmentAnnouncesAndPlainFieldsDoNot)
{
    AppModel &m = model();
    int announced = 0;
    QObject::connect(&m, &AppModel::changed, [&] { ++announced; });
    m.setStatus(m.status());
    m.setAnnotations(m.annotations());
    m.setMarqueeRect(std::nullopt);
    m.setCanvasOffset(m.canvasOffset());
    EXPECT_EQ(announced, 4);
    m.setPendingActions({ThenAction::copy});
    m.setRestyleUndoOpen(true);
    EXPECT_EQ(announced, 4);

    // RecordingStatus is a separate object with its own changed() signal. Setting the elapsed time
    // fires that signal once and leaves the model's count untouched.
    int ticks = 0;
    QObject::connect(&m.recordingStatus(), &RecordingStatus::changed, [&] { ++ticks; });
    m.recordingStatus().setElapsed(1.5);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(announced, 4) << "the recording clock wakes only its own observers";
}

// QSet equality ignores order, so {a, b} followed by {b, a} counts as the same selection and the
// step stays open. Empty followed by empty also keeps it open. Any set that differs closes the
// step.
TEST_F(AppModelState, OnlyAnotherSelectionClosesTheRestyleStep)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    struct Case {
        const char *name;
        QSet<QUuid> before, after;
        bool stillOpen;
    };
    const Case cases[] = {
        {"same set in another order", {a, b}, {b, a}, true},
        {"a smaller set", {a, b}, {a}, false},
        {"emptied", {a}, {}, false},
        {"empty stays empty", {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The step is opened only after the "before" selection is in place, so only the "after"
        // selection can close it.
        model().setSelectedAnnotationIDs(c.before);
        model().setRestyleUndoOpen(true);
        model().setSelectedAnnotationIDs(c.after);
        EXPECT_EQ(model().restyleUndoOpen(), c.stillOpen);
    }
}

TEST_F(AppModelState, ThenActionsMatchTheirRawValuesExactly)
{
    EXPECT_EQ(enumFromRaw<ThenAction>("saveAs"), ThenAction::saveAs);
    EXPECT_EQ(enumFromRaw<ThenAction>("thumbnail"), ThenAction::thumbnail);
    // Matching is exact: a lower-case variant, a capitalised one, empty text and a trailing space
    // all give nullopt.
    for (const char *text : {"saveas", "SaveAs", "", "copy "})
        EXPECT_FALSE(enumFromRaw<ThenAction>(text).has_value()) << text;
}

TEST_F(AppModelState, ShowSettingsNamesThePane)
{
    // The model hands the pane over as it was named; the views open the window.
    ScopedShared<CaptureViews, FakeCaptureViews> views;
    model().showSettings(QStringLiteral("Translate"));
    model().showSettings(std::nullopt);
    // The shared fake records both calls in order, a named pane and then nullopt, unchanged.
    EXPECT_EQ(views->settingsShown,
              (std::vector<std::optional<QString>>{QStringLiteral("Translate"), std::nullopt}));
}

TEST_F(AppModelState, AModelMadeWithViewsOfItsOwnOpensItsWindowsThroughThem)
{
    ScopedShared<CaptureViews, FakeCaptureViews> shared;
    FakeCaptureViews own;
    // Setup.views points this model at its own fake, while the shared fake installed on the line
    // above is there to show that nothing reaches it.
    AppModel m(AppModel::Setup{.views = &own});
    settle();
    m.setCapturedImage(solidImage(20, 10));
    m.reopenEditor();
    m.showSettings(QStringLiteral("general"));
    // Only reopenEditor opened a window, so the own views list exactly one kind, the editor.
    EXPECT_EQ(own.kinds(), QStringList{QStringLiteral("editor")});
    EXPECT_EQ(own.settingsShown.size(), 1u);
    EXPECT_TRUE(shared->opened.empty());
    EXPECT_TRUE(shared->settingsShown.empty());
}

TEST_F(AppModelState, TheSharedModelIsOne)
{
    // Clearing the shared instance makes shared() build a new one, and the second call must return
    // the same address. The trailing reset drops it again for later tests.
    AppModel::setSharedForTesting(nullptr);
    AppModel &first = AppModel::shared();
    EXPECT_EQ(&first, &AppModel::shared());
    settle();
    AppModel::setSharedForTesting(nullptr);
}

TEST_F(AppModelState, TheStartUpLoadFillsTheHistoryNewestFirst)
{
    const auto stored = storeShots(store(), 3);
    AppModel &m = model();
    // Right after construction the load has not completed. Once settle() runs, the history equals
    // storeShots' newest-first list exactly.
    EXPECT_TRUE(m.history().empty()) << "until the load completes";
    settle();
    EXPECT_EQ(idsOf(m.history()), stored);
}

TEST_F(AppModelState, WithTheHistoryOffTheStartUpLoadLeavesItEmpty)
{
    storeShots(store(), 2);
    // Disabled before the model is built, so the start-up load finds the history off and leaves it
    // empty.
    CaptureHistoryStore::setEnabled(false);
    model();
    settle();
    EXPECT_TRUE(model().history().empty());

    // Switched on again, the captures taken before come back from disk.
    model().setHistoryEnabled(true);
    settle();
    EXPECT_EQ(model().history().size(), 2u);
    model().setHistoryEnabled(false);
    EXPECT_TRUE(model().history().empty());
    // Switching the history off clears only the model's list; storedCount still reports both shots
    // in the store.
    EXPECT_EQ(store().storedCount(), 2) << "switching off removes nothing from disk";
}

TEST_F(AppModelState, SwitchingOffWhileTheLoadRunsEndsEmpty)
{
    storeShots(store(), 2);
    // The load is still pending when the history is switched off, and its result must not reappear
    // after settle().
    model();
    model().setHistoryEnabled(false);
    settle();
    EXPECT_TRUE(model().history().empty());
}

TEST_F(AppModelState, ACaptureTakenDuringTheStartUpLoadIsKept)
{
    // Five shots are stored and one capture is taken before the load completes. The history holds
    // five entries: the capture first, then the four newest stored shots, so the oldest stored
    // shot is the one left out.
    const auto stored = storeShots(store(), 5);
    model();
    present();
    const QUuid taken = *model().currentShotID();
    settle();
    const auto ids = idsOf(model().history());
    ASSERT_EQ(ids.size(), 5u);
    EXPECT_EQ(ids.front(), taken);
    EXPECT_EQ(std::vector<QUuid>(ids.begin() + 1, ids.end()),
              std::vector<QUuid>(stored.begin(), stored.begin() + 4));

    // The same when the history is switched on while a capture is taken.
    model().setHistoryEnabled(false);
    model().setHistoryEnabled(true);
    present();
    const QUuid second = *model().currentShotID();
    model().setHistoryEnabled(true); // a second load, run after the capture's save
    settle();
    const auto again = idsOf(model().history());
    ASSERT_EQ(again.size(), 5u);
    EXPECT_EQ(again[0], second);
    EXPECT_EQ(std::count(again.begin(), again.end(), second), 1) << "no id twice";
    // The earlier capture moves to second place, so order is kept across both reloads.
    EXPECT_EQ(again[1], taken);
}

TEST_F(AppModelState, ALoadStartedBeforeAClearIsNotApplied)
{
    storeShots(store(), 2);
    model();
    // clearHistory runs while the start-up load is pending. That stale load must not refill the
    // list, and the store ends with no shots.
    model().clearHistory();
    settle();
    EXPECT_TRUE(model().history().empty());
    EXPECT_EQ(store().storedCount(), 0);
}

TEST_F(AppModelState, ANewCaptureResetsTheEditorStateAndEntersTheHistory)
{
    settle();
    // The first capture fills editor state that the next capture must wipe: a note, a marquee, a
    // title, a QR result and a canvas offset.
    present();
    model().addAnnotation(arrow({10, 10}, {50, 50}));
    model().setMarqueeRect(Rect(0, 0, 20, 20));
    model().setCaptureTitle(QStringLiteral("Old"));
    model().setLastQR({QStringLiteral("qr")});
    model().setCanvasOffset({3, 4});
    const auto first = model().currentShotID();

    // present returns the image it showed, and capturedImage must be that very object, not a copy
    // with equal pixels.
    const Image next = present(solidImage(300, 200));
    AppModel &m = model();
    EXPECT_TRUE(m.capturedImage()->isSameObject(next));
    EXPECT_TRUE(m.annotations().empty() && m.selectedAnnotationIDs().isEmpty() &&
                m.lastQR().isEmpty() && m.captureTitle().isEmpty());
    EXPECT_FALSE(m.canUndo() || m.canUncrop() || m.marqueeRect());
    EXPECT_EQ(m.canvasOffset(), Point());
    ASSERT_TRUE(m.currentShotID());
    EXPECT_NE(m.currentShotID(), first);
    // The new capture takes a fresh id and goes in front of the first one in the history.
    EXPECT_EQ(idsOf(m.history()), (std::vector<QUuid>{*m.currentShotID(), *first}));

    // With the history off a capture still gets its own entry id, and nothing is stored.
    m.setHistoryEnabled(false);
    // The save count is read before the capture, so any save made with the history off would show
    // up as a difference.
    const int saves = int(store().saves.size());
    const auto before = m.currentShotID();
    present();
    ASSERT_TRUE(m.currentShotID());
    EXPECT_NE(m.currentShotID(), before);
    EXPECT_TRUE(m.history().empty());
    EXPECT_EQ(int(store().saves.size()), saves);
}

TEST_F(AppModelState, TheHistoryIsCutToItsLimit)
{
    settle();
    // Two captures beyond historyLimit() leave exactly historyLimit() entries. The newest capture
    // is at the front, so the oldest are the ones dropped.
    for (int i = 0; i < AppModel::historyLimit() + 2; ++i)
        present(solidImage(40, 30));
    EXPECT_EQ(model().history().size(), std::size_t(AppModel::historyLimit()));
    EXPECT_EQ(model().history().front().id, model().currentShotID());
}

namespace {

// Which of the model's signals fired, by topic name, and how often changed() did.
class TopicLog {
public:
    // Each connection is made with m_context as its context object, so Qt removes the connections
    // when the log is destroyed even if the model lives on.
    explicit TopicLog(AppModel &m)
    {
        // Pairs a readable name with each topic signal; these names are what fired() reports and
        // what each case's topic compares against.
        const std::pair<const char *, void (AppModel::*)()> topics[] = {
            {"markup", &AppModel::markupChanged},
            {"selection", &AppModel::selectionChanged},
            {"capture", &AppModel::captureChanged},
            {"frameStyle", &AppModel::frameStyleChanged},
            {"status", &AppModel::statusChanged},
            {"history", &AppModel::historyChanged},
            {"recording", &AppModel::recordingChanged},
        };
        for (const auto &[name, topic] : topics)
            QObject::connect(&m, topic, &m_context, [this, name] { m_fired.insert(name); });
        QObject::connect(&m, &AppModel::changed, &m_context, [this] { ++m_changes; });
    }
    // Sorted and joined, so a failure reads as words.
    std::string fired() const
    {
        // For example, if selection and markup both fired this returns "markup selection". It
        // returns an empty string when nothing fired.
        QStringList names(m_fired.begin(), m_fired.end());
        names.sort();
        return names.join(' ').toStdString();
    }
    // True when every listed topic fired. Extra topics are allowed, unlike the exact string
    // comparison through fired().
    bool firedAll(const QStringList &topics) const
    {
        return std::all_of(topics.begin(), topics.end(),
                           [this](const QString &topic) { return m_fired.contains(topic); });
    }
    int changes() const { return m_changes; }
    void clear()
    {
        m_fired.clear();
        m_changes = 0;
    }

private:
    QObject m_context;
    QSet<QString> m_fired;
    int m_changes = 0;
};

} // namespace

// A view follows only the topics it shows, so a write that forgot its topic leaves a window
// stale: every published field announces its own topic and nothing else, and changed() too.
TEST_F(AppModelState, EveryAssignmentAnnouncesItsTopicAndChanged)
{
    AppModel &m = model();
    present();
    // Adds a rectangle so the selection case has an id to select.
    const auto ids = add({Annotation{.kind = AnnotationKind::rectangle, .end = {40, 40}}});
    TopicLog log(m);
    struct Case {
        const char *name;
        std::function<void()> write;
        QString topic;
    };
    const Case cases[] = {
        {"capturedImage", [&] { m.setCapturedImage(solidImage(20, 20)); }, "capture"},
        {"annotations", [&] { m.setAnnotations(m.annotations()); }, "markup"},
        {"frameStyle", [&] { m.setFrameStyle(m.frameStyle()); }, "frameStyle"},
        {"lastOCR", [&] { m.setLastOCR("text"); }, "capture"},
        {"lastQR", [&] { m.setLastQR({"code"}); }, "capture"},
        {"status", [&] { m.setStatus("Saved a.png"); }, "status"},
        {"translate in flight", [&] { m.setCaptureTranslateInFlight(true); }, "status"},
        {"history", [&] { m.setHistory({}); }, "history"},
        {"lastRegion", [&] { m.setLastRegion(std::nullopt); }, "capture"},
        {"previewImage", [&] { m.setPreviewImage(solidImage(5, 5)); }, "markup"},
        {"captureTitle", [&] { m.setCaptureTitle("Invoice"); }, "capture"},
        {"captureSummary", [&] { m.setCaptureSummary("A bill"); }, "capture"},
        {"marqueeRect", [&] { m.setMarqueeRect(Rect(1, 1, 5, 5)); }, "selection"},
        {"canvasFitNonce", [&] { m.setCanvasFitNonce(m.canvasFitNonce() + 1); }, "capture"},
        {"selection", [&] { m.setSelectedAnnotationIDs({ids[0]}); }, "selection"},
        {"imageOverlays", [&] { m.setImageOverlays({}); }, "markup"},
        {"canvasOffset",
         [&] {
             m.setCanvasOffset({3, 4});
         },
         "capture"},
        {"canvasExtra",
         [&] {
             m.setCanvasExtra({3, 4});
         },
         "capture"},
        {"recordingRegion", [&] { m.setRecordingRegion(Rect(0, 0, 9, 9)); }, "recording"},
        {"hideDesktopIcons", [&] { m.setHideDesktopIcons(true); }, "capture"},
        {"undo steps", [&] { m.setUndoSnapshots({}); }, "markup"},
        {"redo steps", [&] { m.setRedoSnapshots({}); }, "markup"},
        {"crop steps", [&] { m.setCropSnapshots({}); }, "markup"},
        {"an undo step taken", [&] { m.pushUndoSnapshot(); }, "markup"},
    };
    // All cases run in order against one model. clear() isolates each case, which must fire
    // exactly its one topic and exactly one changed().
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.write();
        EXPECT_EQ(log.fired(), c.topic.toStdString());
        EXPECT_EQ(log.changes(), 1);
    }
}

// The writes that do not go through a setter: the reset of a new capture, the steps of undo
// and redo, the preview a rebuild announces on the next turn, and the recording status,
// which leaves changed() alone.
TEST_F(AppModelState, OperationsAnnounceEveryTopicTheyChange)
{
    AppModel &m = model();
    present();
    TopicLog log(m);
    struct Case {
        const char *name;
        std::function<void()> run;
        QStringList topics;
        bool announcesChanged;
    };
    // The cases run in order on one model: undo reverts the note just added, and redo reapplies
    // it.
    const Case cases[] = {
        {"a new capture",
         [&] { m.resetEditorState(solidImage(30, 30)); },
         {"capture", "markup", "selection"},
         true},
        {"a note added",
         [&] {
             m.addAnnotation(Annotation{.kind = AnnotationKind::rectangle, .end = {9, 9}});
         },
         {"markup", "selection"},
         true},
        {"undo", [&] { m.undo(); }, {"markup", "selection"}, true},
        {"redo", [&] { m.redo(); }, {"markup", "selection"}, true},
        {"the preview rebuilt on the next turn",
         [&] {
             // setAnnotations and rebuildPreview announce on their own. The log is cleared before
             // advance(0), so only the announcement delivered on the next turn is counted.
             m.setAnnotations({Annotation{.kind = AnnotationKind::rectangle, .end = {20, 20}}});
             m.rebuildPreview(0);
             log.clear();
             advance(0);
         },
         {"markup"},
         true},
        {"the recording starts",
         [&] { m.recordingStatus().setRecording(true); },
         {"recording"},
         false},
        {"the recording clock", [&] { m.recordingStatus().setElapsed(2); }, {"recording"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        c.run();
        // firedAll allows extra topics, so an operation passes as long as it announces at least
        // the listed ones.
        EXPECT_TRUE(log.firedAll(c.topics)) << log.fired();
        // The recording cases fire the model's recording topic, yet changed() must stay at zero
        // for them.
        EXPECT_EQ(log.changes() > 0, c.announcesChanged);
    }
}
