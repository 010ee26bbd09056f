/*
 * Tests how the app model keeps its rendered preview in step with the capture and its markup, and
 * when it writes markup to the capture history store. Time is driven by the fixture's advance, so
 * delayed rebuilds and delayed saves are checked at exact moments. inkAt samples the preview
 * bitmap and previewIdentity tells whether a new picture was rendered. Live drags, text live fits
 * and commits, crops, undo and growth are followed through both the preview and the stored entry.
 */
#include "support/ModelFixture.h"

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using AppModelPreview = ModelFixture;

// A red frame whose left edge runs through (100, 200) in image points.
Annotation redFrame()
{
    // With an 8-point stroke the frame's left side covers x = 100, so inkAt at (100, 200) finds it
    // whenever the frame is drawn.
    return Annotation{.kind = AnnotationKind::rectangle,
                      .start = {100, 100},
                      .end = {300, 300},
                      .color = Qt::red,
                      .lineWidth = 8};
}

// Whether the preview shows ink at a point of the image (y up).
bool inkAt(const AppModel &m, Point p)
{
    // Image points have y up while bitmap rows run downward, so y is flipped as height − 1 − y;
    // any pixel that is not white counts as ink.
    const QImage &bitmap = m.previewImage()->bitmap();
    const QColor pixel = bitmap.pixelColor(int(p.x), bitmap.height() - 1 - int(p.y));
    return pixel != QColor(Qt::white);
}

const void *previewIdentity(const AppModel &m)
{
    // Returns null when there is no preview, so tests can compare identities without checking for
    // one first.
    return m.previewImage() ? m.previewImage()->identity() : nullptr;
}

} // namespace

TEST_F(AppModelPreview, WithoutACaptureThereIsNoPreviewAndNoSave)
{
    model().setCurrentShotID(QUuid::createUuid());
    // rebuildPreview(0) with no capture leaves the preview empty, and the later advance confirms
    // that nothing is written.
    model().rebuildPreview(0);
    EXPECT_FALSE(model().previewImage());
    advance(1);
    EXPECT_EQ(store().writes(), 0);
}

TEST_F(AppModelPreview, WithNothingToDrawThePreviewIsTheCaptureItself)
{
    const Image capture = present();
    // With no markup the preview is the capture object itself, and deleting the last note makes it
    // so again.
    EXPECT_TRUE(model().previewImage()->isSameObject(capture));
    const auto id = add({redFrame()}).front();
    EXPECT_FALSE(model().previewImage()->isSameObject(capture));
    EXPECT_TRUE(inkAt(model(), {100, 200}));
    model().setSelectedAnnotationIDs({id});
    model().deleteSelected();
    EXPECT_TRUE(model().previewImage()->isSameObject(capture));
}

TEST_F(AppModelPreview, DelayedRebuildsCoalesce)
{
    present();
    add({redFrame()});
    const void *start = previewIdentity(model());
    // Markup the preview does not show yet, so that a render makes a new picture.
    Annotation moved = redFrame();
    moved.start = {110, 100};
    model().setAnnotations({moved});
    // The three requests come at t = 0, 0.025 and 0.05, each with a 0.08 s delay. Each one
    // restarts the wait, so the single render is due at 0.13.
    for (int i = 0; i < 3; ++i) {
        model().rebuildPreview(0.08);
        advance(0.025);
    }
    // The last request came at 0.05 s.
    advance(0.05 + 0.08 - 0.075 - 0.001);
    EXPECT_EQ(previewIdentity(model()), start);
    advance(0.002);
    const void *once = previewIdentity(model());
    EXPECT_NE(once, start);
    advance(1);
    EXPECT_EQ(previewIdentity(model()), once) << "rendered once";

    // An immediate rebuild renders by the first read and cancels the delayed one.
    moved.start = {120, 100};
    model().setAnnotations({moved});
    model().rebuildPreview(0.08);
    // The immediate rebuild cancels the pending delayed one, so the preview made here stays the
    // same after another second.
    model().rebuildPreview(0);
    const void *immediate = previewIdentity(model());
    EXPECT_NE(immediate, once);
    advance(1);
    EXPECT_EQ(previewIdentity(model()), immediate);
}

// A window that redraws on changed() must end up with the preview of the last edit, whether
// something read the preview before the rebuild's turn or not, and hears of it once.
TEST_F(AppModelPreview, ObserversHearOfTheRebuiltPreviewOnTheNextTurn)
{
    // Both orders must leave the observer with exactly one changed signal on the next turn, and
    // that signal must see the preview of both additions.
    for (const bool readEarly : {false, true}) {
        SCOPED_TRACE(readEarly ? "read before the turn" : "nothing read before the turn");
        present();
        advance(0);
        std::vector<const void *> seen;
        const QMetaObject::Connection watch = QObject::connect(
            &model(), &AppModel::changed, [&] { seen.push_back(previewIdentity(model())); });
        model().addAnnotation(redFrame());
        model().addAnnotation(arrow({400, 100}, {600, 300}));
        if (readEarly) {
            EXPECT_TRUE(inkAt(model(), {100, 200}));
        }
        const std::size_t beforeTurn = seen.size();
        // advance(0) runs only what is queued for the next turn.
        advance(0);
        QObject::disconnect(watch);
        ASSERT_EQ(seen.size(), beforeTurn + 1);
        EXPECT_EQ(seen.back(), previewIdentity(model()));
        EXPECT_TRUE(inkAt(model(), {100, 200}));
    }
}

TEST_F(AppModelPreview, ABurstOfEditsIsWrittenOnce)
{
    present();
    const auto id = add({redFrame()}).front();
    advance(1);
    const int before = store().writes();
    model().setSelectedAnnotationIDs({id});
    // Each move restarts the save wait, so ten moves 0.1 s apart write nothing yet.
    for (int i = 0; i < 10; ++i) {
        model().moveSelected({1, 0});
        advance(0.1);
    }
    EXPECT_EQ(store().writes(), before) << "0.1 s after the last edit";
    // Nothing is written 0.39 s after the last move and one write follows by 0.41 s, so the save
    // fires in between and only once.
    advance(0.29);
    EXPECT_EQ(store().writes(), before);
    advance(0.02);
    EXPECT_EQ(store().writes(), before + 1);
    store().flush();
    EXPECT_EQ(store().annotations(*model().currentShotID()), model().annotations());
}

TEST_F(AppModelPreview, WithTheHistoryOffEditsWriteNothing)
{
    // With the store disabled, neither the timed save nor the explicit persist call writes
    // anything.
    CaptureHistoryStore::setEnabled(false);
    present();
    add({redFrame(), redFrame()});
    advance(1);
    model().persistHistoryAnnotations();
    EXPECT_EQ(store().writes(), 0);
}

TEST_F(AppModelPreview, ADragRendersAtItsStartAndEndAndSavesOnceAtTheEnd)
{
    present();
    const auto id = add({redFrame()}).front();
    advance(1);
    const int before = store().writes();

    model().setSelectedAnnotationIDs({id});
    // While a live edit runs, the dragged frame is left out of the preview, and the moves render
    // and write nothing.
    model().beginLiveEdit({id});
    EXPECT_TRUE(model().isLiveEditing());
    EXPECT_FALSE(inkAt(model(), {100, 200})) << "the dragged frame is drawn live by the canvas";
    const void *during = previewIdentity(model());
    model().moveSelected({5, 0}, true);
    for (int i = 0; i < 5; ++i)
        model().moveSelected({5, 0}, false);
    advance(1);
    EXPECT_EQ(previewIdentity(model()), during);
    EXPECT_EQ(store().writes(), before);

    // Six moves of 5 points take the left edge from 100 to 130. Ending the edit renders and writes
    // at once, and the pending timed save is dropped.
    model().endLiveEdit();
    EXPECT_TRUE(inkAt(model(), {130, 200}));
    EXPECT_EQ(store().writes(), before + 1);
    advance(1);
    EXPECT_EQ(store().writes(), before + 1) << "the save scheduled by the rebuild was cancelled";
    EXPECT_EQ(model().undoSnapshots().size(), 2u) << "the add and the whole drag";
}

TEST_F(AppModelPreview, ADragThatPassesTheEdgeGrowsAtItsEnd)
{
    present();
    const auto id = add({redFrame()}).front();
    model().setSelectedAnnotationIDs({id});
    model().beginLiveEdit({id});
    // Moving by 600 puts the frame at x 700–900, past the 800-point edge, but growth waits for
    // endLiveEdit.
    model().moveSelected({600, 0}, true);
    EXPECT_EQ(model().capturedImage()->size().width, 800) << "no growth during the drag";
    model().endLiveEdit();
    EXPECT_GT(model().capturedImage()->size().width, 800);
}

TEST_F(AppModelPreview, EndingWithoutALiveEditDoesNothing)
{
    present();
    model().setAnnotations({arrow({700, 300}, {900, 300})});
    advance(1);
    const int before = store().writes();
    const void *preview = previewIdentity(model());
    // Without a live edit running, endLiveEdit neither grows the canvas for the arrow past the
    // edge, nor renders, nor writes.
    model().endLiveEdit();
    EXPECT_EQ(model().capturedImage()->size().width, 800);
    EXPECT_EQ(previewIdentity(model()), preview);
    EXPECT_EQ(store().writes(), before);
}

TEST_F(AppModelPreview, ClosingTheEditorWritesAtOnceAndOnlyOnce)
{
    present();
    add({redFrame()});
    advance(1);
    const int before = store().writes();
    model().setSelectedAnnotationIDs({model().annotations().front().id});
    model().moveSelected({3, 3});
    advance(0.1);
    // The explicit persist writes at once, and the save still pending from the move is not written
    // again.
    model().persistHistoryAnnotations();
    EXPECT_EQ(store().writes(), before + 1);
    advance(1);
    EXPECT_EQ(store().writes(), before + 1);
}

TEST_F(AppModelPreview, ClearingForgetsTheStoredCaptures)
{
    settle();
    present();
    // Clearing the history keeps the current shot id and keeps the store enabled.
    model().clearHistory();
    EXPECT_TRUE(model().history().empty());
    EXPECT_EQ(store().clears, 1);
    EXPECT_TRUE(model().currentShotID());
    EXPECT_TRUE(CaptureHistoryStore::isEnabled());
    // Later edits of the capture do not bring it back.
    model().addAnnotation(redFrame());
    model().setMarqueeRect(Rect(50, 50, 400, 400));
    model().cropToMarquee();
    advance(1);
    // The crop and the later saves do not write the cleared capture back to the store.
    EXPECT_TRUE(reload().empty());
}

// An entry's markup and image must stay in the same coordinates whatever changed the image.
TEST_F(AppModelPreview, StoredMarkupAndImageAgreeAfterCropsUndosAndGrowth)
{
    settle();
    present();
    add({arrow({120, 60}, {180, 90})});
    const QUuid shot = *model().currentShotID();
    const auto agrees = [&](const char *step) {
        SCOPED_TRACE(step);
        // 0.4 s is enough for the pending save to run before the entry is reloaded.
        advance(0.4);
        const auto shots = reload();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots.front().id, shot);
        EXPECT_EQ(shots.front().image.size(), model().capturedImage()->size());
        EXPECT_EQ(shots.front().annotations, model().annotations());
    };

    model().setMarqueeRect(Rect(100, 50, 300, 200));
    model().cropToMarquee();
    agrees("crop");
    model().undo();
    agrees("undo of the crop");
    model().redo();
    agrees("redo of the crop");
    model().uncrop();
    agrees("uncrop");
    // The arrow reaches x = 900, so this addition grows the canvas.
    model().addAnnotation(arrow({700, 300}, {900, 300}));
    agrees("growth");
    model().undo();
    agrees("undo of the growth");
}

TEST_F(AppModelPreview, UndoingACommitReturnsToTheTextBeforeEditing)
{
    present();
    Annotation text{.kind = AnnotationKind::text, .start = {100, 400}, .end = {220, 370}};
    text.text = QStringLiteral("Before");
    const auto id = add({text}).front();
    for (const QString typed : {"B", "Be", "Bet", "Better "})
        model().liveFitText(id, typed);
    EXPECT_EQ(note(id).text, "Better ");
    model().updateText(id, QStringLiteral("Better "), 18);
    // The commit trims the trailing space that the live fit kept.
    EXPECT_EQ(note(id).text, "Better");
    model().undo();
    EXPECT_EQ(note(id).text, "Before");
    // Undo also restores the original end corner, which the live fits and the commit had changed.
    EXPECT_EQ(note(id).end, text.end);
}
