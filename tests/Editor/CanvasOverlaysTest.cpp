/*
 * Checks the overlay layers the editor canvas builds over a capture: conceal patch, spotlight,
 * magnifier loupe, marquees, drafts in progress, live rows of a dragged selection and selection
 * handles. Each test opens a view through the editor fixture and sets its tool, gesture fields or
 * hover. It then either inspects the CanvasOverlays value from the canvas shot, or paints that
 * value onto a transparent image and reads alpha and colour. Image points have y up and view
 * points y down, so image (100, 500) is view (100, 100) on the 600-high canvas. The debounced
 * conceal trail and DraftPreview are also exercised on their own, without a view.
 */
#include "EditorFixture.h"

#include "Editor/CanvasOverlays.h"
#include "Editor/CanvasShot.h"
#include "Editor/EditorCanvasArea.h"
#include "Markup/NumberPin.h"

#include <QPainter>

namespace vintrel::testing {
namespace {

// The editor over an 800 x 600 capture, its canvas 800 x 600, so view and image points differ
// only in the direction of y unless a test changes the scale.
class CanvasOverlaysTest : public EditorFixture {
protected:
    // Presents the image, builds a view and pins the canvas size. Tests whose capture differs per
    // case call it again for each case.
    EditorView &open(Image image = solidImage(800, 600, Qt::black), QSize canvas = {800, 600})
    {
        present(image);
        EditorView &v = makeView();
        // The canvas keeps this size whatever the editor's layout would give it.
        v.canvasArea()->setFixedSize(canvas);
        // Refreshed after the size is pinned, so the overlays read next are built for that size.
        v.canvasArea()->refresh();
        return v;
    }
    ImageGeometry::Layout layout() { return view().canvasArea()->layout(); }
    CanvasOverlays overlays() { return view().canvasArea()->shot()->overlays(); }
    // The overlays alone, painted onto a transparent image of the canvas's size.
    QImage paintOverlays()
    {
        const CanvasOverlays built = overlays();
        // The image takes the overlays' own canvas size, so view points used as probes line up
        // with painted pixels.
        const Size size = CanvasOverlays::overlayCanvasSize(built.layout);
        QImage image(int(size.width), int(size.height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        built.paint(painter, RedactTileCache::shared());
        return image;
    }
    // A drawing drag in progress, in image points.
    void drafting(Point start, Point end)
    {
        // Sets the gesture's draft points directly, without mouse events, so a test controls the
        // exact drag.
        view().gesture().draftStart = start;
        view().gesture().draftEnd = end;
    }
};

TEST_F(CanvasOverlaysTest, EachLayerShowsOnlyWithItsInputs)
{
    struct Case {
        const char *name;
        EditorTool tool;
        bool start, end, marquee, hover;
        bool conceal, spotlight, magnifier, liveMarquee;
        double opacity;
    };
    // The booleans give, in order, the inputs that are set (draft start, draft end, marquee
    // corners, hover) and the layers that should result; opacity is the draft opacity. Conceal and
    // spotlight need both draft points. Select and crop turn marquee corners into a live marquee,
    // but arrow does not. A counter under the pointer draws at 0.45 until it is dragged.
    const Case cases[] = {
        {"conceal with both points", EditorTool::conceal, true, true, false, false, true, false,
         false, false, 1},
        {"conceal before the drag set its end", EditorTool::conceal, true, false, false, false,
         false, false, false, false, 1},
        {"spotlight", EditorTool::spotlight, true, true, false, false, false, true, false, false,
         1},
        {"spotlight without a start", EditorTool::spotlight, false, true, false, false, false,
         false, false, false, 1},
        {"magnifier", EditorTool::magnifier, true, true, false, false, false, false, true, false,
         1},
        {"select marquee", EditorTool::select, false, false, true, false, false, false, false, true,
         1},
        {"crop marquee", EditorTool::crop, false, false, true, false, false, false, false, true, 1},
        {"arrow with marquee corners left over", EditorTool::arrow, false, false, true, false,
         false, false, false, false, 1},
        {"counter under the pointer", EditorTool::counter, false, false, false, true, false, false,
         false, false, 0.45},
        {"counter dragged", EditorTool::counter, true, true, false, true, false, false, false,
         false, 1},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view().setTool(c.tool);
        // One view serves every case, so draft, marquee and hover state from the case before is
        // cleared or overwritten first.
        view().resetDraft();
        view().gesture().marqueeStart.reset();
        view().gesture().marqueeEnd.reset();
        if (c.start)
            view().gesture().draftStart = Point(100, 100);
        if (c.end)
            view().gesture().draftEnd = Point(300, 250);
        if (c.marquee) {
            view().gesture().marqueeStart = Point(50, 50);
            view().gesture().marqueeEnd = Point(50, 50);
        }
        view().setHover(c.hover ? std::optional(QPointF(400, 300)) : std::nullopt, std::nullopt);
        const CanvasOverlays o = overlays();
        EXPECT_EQ(o.conceal.has_value(), c.conceal);
        EXPECT_EQ(o.spotlight.has_value(), c.spotlight);
        EXPECT_EQ(o.magnifier.has_value(), c.magnifier);
        EXPECT_EQ(o.liveMarquee.has_value(), c.liveMarquee);
        EXPECT_DOUBLE_EQ(o.draftOpacity, c.opacity);
        if (c.liveMarquee) { // a press shows a 1 x 1 marquee at once
            // With both corners at image (50, 50), the 1 x 1 marquee's top-left flips to view (50,
            // 550) on the 600-high canvas.
            EXPECT_EQ(o.liveMarquee->topLeft(), QPointF(50, 550));
        }
    }
}

TEST_F(CanvasOverlaysTest, TheCommittedMarqueeStaysWithAnyToolAndFollowsTheZoom)
{
    open();
    model().setMarqueeRect(Rect(100, 100, 200, 50));
    view().setTool(EditorTool::arrow);
    // Image y 100 with height 50 spans y 100 to 150 upward, so its top in view is 600 - 150 = 450.
    EXPECT_EQ(overlays().committedMarquee, QRectF(100, 450, 200, 50));
    view().setFitZoom(false);
    view().setZoom(2);
    // At zoom 2 the image is 1200 high. The top becomes 1200 - 150 x 2 = 900 and every size
    // doubles, though the canvas stays 800 x 600.
    EXPECT_EQ(overlays().committedMarquee, QRectF(200, 900, 400, 100));
}

TEST_F(CanvasOverlaysTest, ASelectionDragDrawsLiveRowsInListOrderAndKeepsHandles)
{
    open();
    const std::vector<QUuid> ids =
        add({box(AnnotationKind::rectangle, {10, 10}, {60, 60}),
             box(AnnotationKind::spotlight, {100, 100}, {200, 200}), arrow({300, 300}, {400, 400}),
             Annotation{.kind = AnnotationKind::text,
                        .start = {500, 500},
                        .end = {600, 540},
                        .text = "typed"}});
    // Selected in the order arrow, spotlight, text. The rectangle is left out.
    model().setSelectedAnnotationIDs({ids[2], ids[1], ids[3]});
    // The text annotation is also the one being edited.
    view().setEditingText(note(ids[3]));
    view().gesture().isDraggingSelection = true;
    const CanvasOverlays o = overlays();
    // Rows follow annotation list order (spotlight, arrow, text), not selection order. The
    // spotlight row is its own overlay type; the others are DraftPreview.
    ASSERT_EQ(o.liveRows.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<SpotlightDraftOverlay>(o.liveRows[0]));
    EXPECT_EQ(std::get<DraftPreview>(o.liveRows[1]).tool, EditorTool::arrow);
    EXPECT_EQ(std::get<DraftPreview>(o.liveRows[2]).tool, EditorTool::text);
    // The text being typed has no handles; the others keep theirs through the drag.
    ASSERT_EQ(o.handles.size(), 2u);
    EXPECT_EQ(o.handles[0].note.id, ids[1]);
    EXPECT_EQ(o.handles[1].note.id, ids[2]);
    view().gesture().isDraggingSelection = false;
    // Live rows exist only while a selection drag is in progress.
    EXPECT_TRUE(overlays().liveRows.empty());
}

TEST_F(CanvasOverlaysTest, TheCounterFollowsThePointerFaintlyWithTheNextNumber)
{
    open();
    view().setTool(EditorTool::counter);
    view().setHover(QPointF(400, 300), std::nullopt);
    // With no counters placed yet, the next label is 1.
    EXPECT_EQ(overlays().draft.counterLabel, "1");
    const QImage faint = paintOverlays();
    // The disc sits up and to the right of the pointer, the pin's default direction.
    const NumberPin::Placement pin =
        NumberPin::placed(Point(400, 300), Point(400, 300), Size(800, 600), view().counterSize());
    const Point centre = ImageGeometry::imageToView(pin.center, layout());
    // Beside the digit, inside the disc.
    const double radius = NumberPin::radius(Size(800, 600), view().counterSize());
    // Probed 0.7 radius to the right of the centre, inside the disc but clear of the digit. The
    // expected alpha matches the 0.45 draft opacity of a counter under the pointer.
    const QColor disc = faint.pixelColor(int(centre.x + 0.7 * radius), int(centre.y));
    EXPECT_NEAR(disc.alphaF(), 0.45, 0.02);

    view().setHover(std::nullopt, std::nullopt);
    // Without a hover, the counter draft has no start point.
    EXPECT_FALSE(overlays().draft.start);
}

TEST_F(CanvasOverlaysTest, TheRulerDraftReadsTheCapturesOwnPixels)
{
    struct Case {
        const char *name;
        double scale;
        bool points;
        Point end;
        const char *label;
    };
    // With points shown, a length of 99.6 reads as 100 pt. In pixels, a 100-point length reads 100
    // px on a 1x capture and 200 px on a 2x one, because the capture's scale multiplies it.
    const Case cases[] = {
        {"points", 1, true, {199.6, 100}, "100 pt"},
        {"pixels of a 1x capture", 1, false, {200, 100}, "100 px"},
        {"pixels of a 2x capture", 2, false, {200, 100}, "200 px"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open, so each case's view is built with the preference already in place.
        CapturePreferences::setShowLogicalPixels(c.points);
        open(solidImage(800, 600, Qt::black, c.scale));
        view().setTool(EditorTool::ruler);
        drafting({100, 100}, c.end);
        const std::optional<DraftPreview::RulerLabel> label = overlays().draft.rulerLabel();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text, c.label);
    }
}

TEST_F(CanvasOverlaysTest, DraftsDrawWhatTheirToolMakes)
{
    open();
    view().setInk(QColor(0, 200, 0));
    struct Case {
        const char *name;
        EditorTool tool;
        ShapeFill fill;
        QPoint probe; // view point
        int alphaAtLeast;
        int alphaAtMost;
    };
    // Drag from (100, 500) to (300, 300) in image points: view (100, 100) to (300, 300).
    const Case cases[] = {
        {"transparent rectangle leaves its inside clear",
         EditorTool::rectangle,
         ShapeFill::transparent,
         {200, 200},
         0,
         0},
        {"translucent rectangle fills at 35 %",
         EditorTool::rectangle,
         ShapeFill::translucent,
         {200, 200},
         80,
         100},
        {"rectangle outline", EditorTool::rectangle, ShapeFill::transparent, {100, 200}, 200, 255},
        {"spotlight has no draft of its own here",
         EditorTool::select,
         ShapeFill::transparent,
         {100, 200},
         0,
         0},
        {"highlight stroke at 40 %",
         EditorTool::highlight,
         ShapeFill::transparent,
         {200, 200},
         90,
         115},
    };
    // Probes are at (200, 200), the centre of the drag, and (100, 200), on its left edge.
    // Translucent fill at about 35 % of 255 is near 89, hence 80 to 100; a highlight at 40 % is
    // near 102, hence 90 to 115; the outline edge is close to opaque.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view().setTool(c.tool);
        view().setShapeFill(c.fill);
        // With hand-drawn off the outline stays straight, so the probe at x = 100 lands on the
        // stroke.
        view().setHandDrawn(false);
        drafting({100, 500}, {300, 300});
        const QImage image = paintOverlays();
        const int alpha = qAlpha(image.pixel(c.probe));
        EXPECT_GE(alpha, c.alphaAtLeast);
        EXPECT_LE(alpha, c.alphaAtMost);
    }
}

TEST_F(CanvasOverlaysTest, TextDraftsShowTextOrOnlyTheBubble)
{
    // Paints a DraftPreview straight onto a 200 x 120 image, with no editor view.
    DraftPreview draft;
    draft.tool = EditorTool::text;
    draft.start = Point(10, 10);
    draft.end = Point(190, 70);
    draft.color = Qt::blue;
    draft.fontSize = 18;
    for (bool bubble : {false, true}) {
        SCOPED_TRACE(bubble ? "bubble" : "plain");
        draft.textBubble = bubble;
        QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        draft.paint(painter);
        painter.end();
        int blue = 0;
        int white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Counts fully opaque pixels that are strongly blue, and fully opaque pixels that
                // are whitish, with red and blue both high.
                blue += c.alpha() == 255 && c.blue() > 200 && c.red() < 50;
                white += c.alpha() == 255 && c.red() > 200 && c.blue() > 200;
            }
        // Without a bubble the empty label reads "Text" in the ink; with one, only the bubble
        // shows, with no text on it.
        EXPECT_GT(blue, bubble ? 170 * 55 : 20);
        EXPECT_LT(blue, bubble ? 200 * 120 : 2000);
        EXPECT_EQ(white, 0);
    }
}

TEST_F(CanvasOverlaysTest, HandlesSitWhereTheHitTestFindsThem)
{
    // A 1600 x 1200 canvas holds the 800 x 600 capture at zoom 2, so handle positions are checked
    // at a scale other than 1.
    open(solidImage(800, 600), {1600, 1200});
    view().setFitZoom(false);
    view().setZoom(2);
    const ImageGeometry::Layout at2 = layout();
    Annotation counter{.kind = AnnotationKind::counter, .start = {200, 200}, .end = {230, 230}};
    struct Case {
        const char *name;
        Annotation note;
    };
    Annotation bent = arrow({100, 100}, {300, 100});
    bent.control = Point(200, 200);
    Annotation bubble{.kind = AnnotationKind::text,
                      .start = {400, 400},
                      .end = {500, 440},
                      .text = "hi",
                      .textBubble = true};
    const Case cases[] = {
        {"straight arrow", arrow({100, 100}, {300, 100})},
        {"bent arrow", bent},
        {"line", box(AnnotationKind::line, {50, 50}, {80, 90})},
        {"counter 9",
         [&] {
             counter.stepValue = 9;
             return counter;
         }()},
        {"counter 10",
         [&] {
             counter.stepValue = 10;
             return counter;
         }()},
        {"text with a bubble", bubble},
        {"rectangle", box(AnnotationKind::rectangle, {10, 20}, {110, 70})},
        {"freehand",
         Annotation{.kind = AnnotationKind::freehand, .points = {{10, 50}, {60, 90}, {120, 20}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SelectionHandles handles{c.note, at2};
        // Every mark, mapped back to image points, must hit-test as the same handle it was drawn
        // for.
        for (const SelectionHandles::Mark &mark : handles.marks()) {
            const Point image = ImageGeometry::viewToImage(mark.at, at2);
            const auto hit = AnnotationHitTest::handle(image, c.note, at2.imageSize, at2.scale);
            ASSERT_TRUE(hit);
            EXPECT_EQ(*hit, mark.handle);
        }
    }
    // A straight arrow's diamond is halfway; a counter's ring grows with the zoom.
    const auto straight = SelectionHandles{arrow({100, 100}, {300, 100}), at2}.marks();
    ASSERT_EQ(straight.size(), 3u);
    // The third mark is the diamond, at (200, 100), the midpoint of the straight arrow.
    EXPECT_EQ(straight[2].at, ImageGeometry::imageToView({200, 100}, at2));
    // Put back to 9, because the row lambdas left the counter at 10.
    counter.stepValue = 9;
    const double pin = NumberPin::geometry(counter, at2.imageSize, 1).radius;
    const SelectionHandles ringed{counter, at2};
    // The expected ring is the pin's radius at scale 1, times 2, plus 5.
    EXPECT_DOUBLE_EQ(ringed.counterRing()->radius, pin * 2 + 5);
    // A point-sized rectangle still gets a 14 x 14 dashed frame.
    const auto dot = SelectionHandles{box(AnnotationKind::rectangle, {50, 50}, {50, 50}), at2};
    EXPECT_EQ(dot.paddedViewBounds()->size(), QSizeF(14, 14));
}

TEST_F(CanvasOverlaysTest, TheConcealPatchTrailsThePointerBy50ms)
{
    // Used without a view. Time moves through the fixture's advance, in seconds.
    DebouncedConcealDraft trail;
    std::vector<Point> shown;
    QObject::connect(&trail, &DebouncedConcealDraft::moved,
                     [&] { shown.push_back(*trail.stableEnd()); });
    EXPECT_EQ(trail.follow({10, 10}), Point(10, 10)); // the first frame shows the pointer
    // Later follows return the last shown end while the new point waits.
    EXPECT_EQ(trail.follow({20, 20}), Point(10, 10));
    advance(0.01);
    EXPECT_EQ(trail.follow({30, 30}), Point(10, 10));
    advance(0.01);
    EXPECT_EQ(trail.follow({40, 40}), Point(10, 10));
    advance(0.03);
    // The follows at 0, 10 and 20 ms each surface 50 ms after their own call. By 50 ms only (20,
    // 20) has; by 70 ms (30, 30) and (40, 40) have too, so each point keeps its own delay and a
    // new move does not restart it.
    EXPECT_EQ(shown, (std::vector<Point>{{20, 20}}));
    advance(0.02);
    EXPECT_EQ(shown, (std::vector<Point>{{20, 20}, {30, 30}, {40, 40}}));
    // Once the trail has caught up, following the same point returns it at once.
    EXPECT_EQ(trail.follow({40, 40}), Point(40, 40));

    // A new drag starts afresh, and an update left over from the old one changes nothing.
    trail.follow({50, 50});
    // After reset, the next follow shows at once, like a first frame. When the time of the pending
    // (50, 50) update passes, the end stays (5, 5).
    trail.reset();
    EXPECT_EQ(trail.follow({5, 5}), Point(5, 5));
    advance(0.1);
    EXPECT_EQ(*trail.stableEnd(), Point(5, 5));
}

TEST_F(CanvasOverlaysTest, ConcealPatchesShowTheConcealedPixels)
{
    // Vertical stripes, 2 black columns then 2 white in every 4, so any averaging gives a mid grey
    // near 128.
    QImage bitmap(800, 600, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    {
        QPainter p(&bitmap);
        for (int x = 0; x < 800; x += 4)
            p.fillRect(x, 0, 2, 600, Qt::black);
    }
    open(Image::fromQImage(bitmap));
    view().setTool(EditorTool::conceal);
    view().setInk(QColor(255, 0, 0));
    struct Case {
        const char *name;
        ConcealType type;
        bool matching;
        bool flatInk;
    };
    const Case cases[] = {
        {"blur averages the stripes", ConcealType::blur, true, false},
        {"erase without matching is the ink", ConcealType::erase, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view().setConcealType(c.type);
        view().setEraseMatchesBackground(c.matching);
        drafting({100, 500}, {300, 300});
        const QColor middle = paintOverlays().pixelColor(200, 200);
        if (c.flatInk) {
            // Erase without background matching fills with the ink, exactly red.
            EXPECT_EQ(middle, QColor(255, 0, 0));
        } else {
            // A blur of the stripes lands within 40 of 128 and stays opaque.
            EXPECT_NEAR(middle.red(), 128, 40);
            EXPECT_EQ(middle.alpha(), 255);
        }
    }
    // A drag of no width is still a 1-point patch.
    view().resetDraft();
    overlays(); // the patch leaves the canvas; the next drag starts afresh
    drafting({100, 500}, {100, 300});
    EXPECT_EQ(overlays().conceal->frame().width(), 1);
}

TEST_F(CanvasOverlaysTest, ASpotlightDimsAllButItsHole)
{
    open();
    view().setTool(EditorTool::spotlight);
    QImage bitmap;
    struct Case {
        const char *name;
        Point start, end;
        int holeAlpha;
    };
    const Case cases[] = {
        {"a hole", {100, 500}, {300, 300}, 0},
        {"no size: all dimmed", {100, 500}, {100, 500}, 140},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        drafting(c.start, c.end);
        const QImage image = paintOverlays();
        // 55 % black gives alpha near 0.55 x 255 = 140 at view (500, 500), outside any hole.
        EXPECT_NEAR(qAlpha(image.pixel(500, 500)), 140, 2); // 55 % black
        // Alpha is 0 at the centre of the hole. A drag of no size leaves no hole, so that point is
        // dimmed as well.
        EXPECT_NEAR(qAlpha(image.pixel(200, 200)), c.holeAlpha, 2);
    }
}

TEST_F(CanvasOverlaysTest, TheLoupeNeverMagnifiesWhatAConcealNoteHides)
{
    // A white square under a flat red erase note: the loupe must show red, never white.
    QImage bitmap(800, 600, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::black);
    // Bitmap rows run top-down: the white square covers x and y 100 to 200 in bitmap pixels.
    QPainter(&bitmap).fillRect(100, 100, 100, 100, Qt::white);
    open(Image::fromQImage(bitmap));
    // Image points (90, 390) to (210, 510) flip to bitmap y 90 to 210. The red erase therefore
    // covers the square with 10 to spare on each side.
    add({Annotation{.kind = AnnotationKind::conceal,
                    .start = {90, 390},
                    .end = {210, 510},
                    .color = QColor(255, 0, 0),
                    .concealType = ConcealType::erase,
                    .eraseMatchesBackground = false}});
    view().setTool(EditorTool::magnifier);
    // The magnifier drag, bitmap y 120 to 180, lies inside the square, so any white in the loupe
    // would come from under the note.
    drafting({120, 480}, {180, 420});
    const CanvasOverlays o = overlays();
    ASSERT_TRUE(o.magnifier);
    const QRectF loupe = o.magnifier->geometry().loupeFrame;
    // Sampled at the loupe's centre in the painted overlays.
    const QColor seen = paintOverlays().pixelColor(loupe.center().toPoint());
    EXPECT_GT(seen.red(), 200);
    EXPECT_LT(seen.green(), 60);
}

} // namespace
} // namespace vintrel::testing
