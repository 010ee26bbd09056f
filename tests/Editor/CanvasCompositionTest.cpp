/*
 * Tests how the editor canvas lays out and paints a capture: the layout's scale, origin and shot
 * size for each fit, zoom and frame setting, and the frame preview's values at the canvas scale.
 * Pixel checks cover the colour band and rounded corners, the checkerboard around a capture,
 * opaque captures painted without what lies below them, and the scroll bars. Further tests cover
 * hover readings during gestures, zoom anchoring, the inline text editor's placement, typing and
 * keys, and the empty-state hint. Most tests go through the fixture's open(), which presents an
 * image, makes a view and pins the canvas area to a fixed size, so the expected numbers do not
 * depend on the window's layout.
 */
#include "EditorFixture.h"

#include "App/HotkeyAction.h"
#include "Design/Surfaces/ContinuousCorners.h"
#include "Editor/CanvasMouseCatcher.h"
#include "Editor/CanvasShot.h"
#include "Editor/EditorCanvasArea.h"
#include "Editor/FramePreview.h"
#include "Editor/InlineCanvasTextView.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace vintrel::testing {
namespace {

// Allows a difference of one in every channel, alpha included, because blending along the corners'
// clip may round a channel by one.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
           std::abs(a.blue() - b.blue()) <= 1 && std::abs(a.alpha() - b.alpha()) <= 1;
}

// Fixture adding a way to open a capture at a pinned canvas size, a grab of the shot widget, and
// per-character typing.
class CanvasComposition : public EditorFixture {
protected:
    // Presents the image, builds the view, then pins the canvas area's size and refreshes it, so
    // layout and shot are read after the fixed size is in place.
    EditorView &open(Image image, QSize canvas)
    {
        present(image);
        EditorView &v = makeView();
        // The canvas keeps this size whatever the editor's layout would give it.
        v.canvasArea()->setFixedSize(canvas);
        v.canvasArea()->refresh();
        return v;
    }
    // The grab is in the shot widget's own coordinates, not the canvas area's, so pixel positions
    // below are offsets into the shot.
    QImage grabShot() { return view().canvasArea()->shot()->grab().toImage(); }
    // Types the text into a widget, one key press per character.
    static void typeInto(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            // Space gets Qt::Key_Space; any other character uses its upper-case code, which
            // matches Qt's letter and digit key codes, while the event's text keeps the character
            // itself, so lower case is typed as lower case.
            QKeyEvent event(QEvent::KeyPress,
                            c == ' ' ? int(Qt::Key_Space) : int(c.toUpper().unicode()),
                            Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(widget, &event);
        }
    }
};

TEST_F(CanvasComposition, TheLayoutFitsShrinksOrZoomsAndSizesTheShotArea)
{
    // Each case gives the image size, whether fit is on, the zoom, whether the frame preview is
    // on, and the expected scale, origin and shot size for a 1000 by 600 canvas.
    struct Case {
        const char *name;
        Size image;
        bool fit;
        double zoom;
        bool frame;
        double scale;
        Point origin;
        QSize shot;
    };
    // Traced: 2000 by 1000 fitted at 0.5 is 1000 by 500, centred down by (600 - 500) / 2 = 50; 400
    // by 300 stays at scale 1 and sits at ((1000 - 400) / 2, (600 - 300) / 2) = (300, 150); zoom 2
    // makes the shot 4000 by 2000; 904 + 2 * 48 = 1000 and 504 + 2 * 48 = 600 give the 48 origin.
    const Case cases[] = {
        {"fit shrinks", {2000, 1000}, true, 1, false, 0.5, {0, 50}, {1000, 600}},
        {"fit never enlarges", {400, 300}, true, 1, false, 1, {300, 150}, {1000, 600}},
        {"fixed zoom 2 scrolls", {2000, 1000}, false, 2, false, 2, {0, 0}, {4000, 2000}},
        {"frame gutter of 48", {904, 504}, true, 1, true, 1, {48, 48}, {1000, 600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameStyle style;
        style.fill = FrameFillKind::color;
        style.padding = 20;
        model().setFrameStyle(style);
        CapturePreferences::setPreviewFrameInEditor(c.frame);
        EditorView &v = open(solidImage(c.image.width, c.image.height), {1000, 600});
        // In the fit cases the zoom passed is 1, so the expected scale comes from fitting alone.
        v.setFitZoom(c.fit);
        v.setZoom(c.zoom);
        const ImageGeometry::Layout layout = v.canvasArea()->layout();
        EXPECT_DOUBLE_EQ(layout.scale, c.scale);
        EXPECT_EQ(layout.origin, c.origin);
        EXPECT_EQ(v.canvasArea()->shot()->size(), c.shot);
        // The mouse catcher must match the shot exactly so that mouse events reach every shot
        // pixel.
        EXPECT_EQ(v.canvasArea()->shot()->catcher()->size(), c.shot);
    }
}

TEST_F(CanvasComposition, TheFramePreviewFollowsTheStyleAtTheCanvasScale)
{
    FrameStyle style;
    style.fill = FrameFillKind::none;
    style.padding = 0;
    style.cornerRadius = 20;
    style.cornerStyle = FrameCornerStyle::sharp;
    style.shadowBlur = 28;
    style.shadowY = 16;
    style.shadowOpacity = 0.45;
    style.borderThickness = 0.03;
    struct Case {
        const char *name;
        bool previewing;
        double scale;
        double gutter, radius, shadow, offset, border;
        bool fill;
    };
    // A border of -1 means no border width is expected; with the style above, the on cases keep
    // the 20 radius and 28 blur, halve the shadow's Y of 16 to 8, and multiply everything by the
    // scale, so at 0.01 the gutter is only 0.32 and no fill is shown.
    const Case cases[] = {
        {"off: nothing", false, 1, 0, 0, 0, 0, -1, false},
        {"on, fill none: a clear 32 band", true, 1, 32, 20, 28, 8, 0.03, true},
        {"on at half scale: all halved", true, 0.5, 16, 10, 14, 4, 0.015, true},
        {"on at a tiny scale: no band", true, 0.01, 0.32, 0.2, 0.28, 0.08, 0.0003, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FramePreview::Values v = FramePreview::values(style, c.previewing, c.scale);
        EXPECT_DOUBLE_EQ(v.scaledGutter, c.gutter);
        EXPECT_DOUBLE_EQ(v.cornerRadius, c.radius);
        EXPECT_DOUBLE_EQ(v.shadowRadius, c.shadow);
        EXPECT_DOUBLE_EQ(v.shadowOffsetY, c.offset);
        // The -1 case expects borderWidth to be empty, and every other case expects a value.
        EXPECT_EQ(v.borderWidth.has_value(), c.border >= 0);
        if (v.borderWidth) {
            EXPECT_DOUBLE_EQ(*v.borderWidth, c.border);
        }
        // With fill none at scale 1 the fill flag is still expected to be on, giving the clear
        // band the case name mentions.
        EXPECT_EQ(v.showsFill, c.fill);
    }
}

TEST_F(CanvasComposition, APreviewedColourFrameBandsTheCaptureOnTheCanvas)
{
    FrameStyle style;
    style.fill = FrameFillKind::color;
    style.solidHex = "#00FF00";
    style.padding = 20;
    style.cornerRadius = 20;
    // A zero shadow opacity keeps the band's pixels pure green, so exact colour comparisons hold.
    style.shadowOpacity = 0;
    model().setFrameStyle(style);
    CapturePreferences::setPreviewFrameInEditor(true);
    open(solidImage(904, 504, QColor(0, 0, 255)), {1000, 600});
    const QImage shot = grabShot();
    // A 904 by 504 capture in a 1000 by 600 canvas leaves a 48 band on every side, so x 24 is
    // mid-band and x 500 is inside the capture.
    EXPECT_EQ(shot.pixelColor(24, 300), QColor(0, 255, 0));  // the band
    EXPECT_EQ(shot.pixelColor(500, 300), QColor(0, 0, 255)); // the capture
    // (49, 49) is just inside the capture's corner, where the 20 radius cuts the corner away and
    // lets the band show; (60, 60) is past the curve.
    EXPECT_EQ(shot.pixelColor(49, 49), QColor(0, 255, 0));   // a rounded corner shows the band
    EXPECT_EQ(shot.pixelColor(60, 60), QColor(0, 0, 255));

    // The preview is switched off on the view itself, and the refresh makes the canvas rebuild
    // before the next grab.
    view().setPreviewFrameInEditor(false);
    view().canvasArea()->refresh();
    const QImage plain = grabShot();
    EXPECT_EQ(plain.pixelColor(49, 49), QColor(0, 0, 255)); // square corners, whole viewport
}

// Notes added within one turn of the event loop are on the canvas the next time it paints,
// whether that paint comes before the preview's own rebuild or after it.
TEST_F(CanvasComposition, NotesAddedInOneTurnAreOnTheNextPaint)
{
    CapturePreferences::setPreviewFrameInEditor(false);
    open(solidImage(400, 300, QColor(0, 0, 255)), {400, 300});
    const auto frame = [](double left, double bottom) {
        return Annotation{.kind = AnnotationKind::rectangle,
                          .start = {left, bottom},
                          .end = {left + 60, bottom + 60},
                          .color = QColor(255, 0, 0),
                          .lineWidth = 8};
    };
    // A point on each frame's left edge, clear of the selection's handles, in canvas pixels
    // (y down).
    const QPoint first(40, 300 - 55);
    // With a 400 by 300 image on a 400 by 300 canvas, image y maps to 300 - y, so y 155 on the
    // second frame's left edge, which runs from 140 to 200, lands at 145.
    const QPoint second(240, 300 - 155);
    // The third frame spans y 190 to 250; until it is added, this point must not be red.
    const QPoint third(140, 300 - 205);
    // Loose bounds, so that anti-aliased edge pixels of the 8-wide stroke still count as red.
    const auto isRed = [](QColor c) { return c.red() > 200 && c.blue() < 60; };

    model().addAnnotation(frame(40, 40));
    model().addAnnotation(frame(240, 140));
    QImage shot = grabShot();
    // The grab runs without turning the event loop, so both notes added just before must already
    // be painted.
    EXPECT_TRUE(isRed(shot.pixelColor(first)));
    EXPECT_TRUE(isRed(shot.pixelColor(second)));
    EXPECT_FALSE(isRed(shot.pixelColor(third)));

    model().addAnnotation(frame(140, 190));
    shot = grabShot();
    EXPECT_TRUE(isRed(shot.pixelColor(first)));
    // The third note is grabbed before any queued rebuild has run, and again after processEvents,
    // so it must show both times.
    EXPECT_TRUE(isRed(shot.pixelColor(third)));
    QCoreApplication::processEvents();
    shot = grabShot();
    EXPECT_TRUE(isRed(shot.pixelColor(third)));
}

TEST_F(CanvasComposition, TheBackdropPictureIsReadAgainOnlyWhenTheFileChanges)
{
    QDir().mkpath(CapturePreferences::backdropImagesDirectory());
    const QString path = QDir(CapturePreferences::backdropImagesDirectory()).filePath("custom.png");
    auto write = [&](QColor color, QSize size) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(color);
        ASSERT_TRUE(picture.save(path));
    };
    write(Qt::red, {40, 40});
    FrameStyle style;
    style.fill = FrameFillKind::image;
    style.customImageName = "custom.png";
    FramePreview preview;
    // photo() reads the named file from the backdrop folder and returns a shared object that the
    // test can compare by identity.
    const auto first = preview.photo(style, CapturePreferences::backdropImagesDirectory());
    ASSERT_TRUE(first);
    const auto again = preview.photo(style, CapturePreferences::backdropImagesDirectory());
    // A second read of the same, unchanged file must give back the very same object.
    EXPECT_TRUE(again->isSameObject(*first));
    // The new picture differs in width as well as colour, so the file on disk is not the same as
    // before.
    write(Qt::blue, {41, 40}); // a new pick under the same name
    const auto next = preview.photo(style, CapturePreferences::backdropImagesDirectory());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->bitmap().pixelColor(0, 0), QColor(Qt::blue));
}

// Under an opaque capture neither the checkerboard nor the frame's fill and shadow are
// painted; the canvas must look as when they are (a capture with one transparent pixel),
// with the rounded corners, the band and the zoom of the case. Where the corners' clip runs
// along an edge, blending may round a channel by one.
TEST_F(CanvasComposition, AnOpaqueCaptureLooksAsIfPaintedOverEverythingBelowIt)
{
    // Every pixel gets a colour from its position, so a shift or scale error shows up as a
    // difference.
    QImage opaque(600, 400, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixelColor(x, y, QColor((x * 3) % 256, (y * 5) % 256, 128));
    // The only difference from the opaque capture is one transparent pixel, which forces the full
    // paint of checkerboard, fill and shadow below.
    QImage holed = opaque.copy();
    // The pixel in column 300, row 189, around image point (300, 210), y up. On the fitted
    // canvas it falls on a dark square of the checkerboard.
    holed.setPixelColor(300, 189, Qt::transparent);
    // The hole's image point is later mapped to view coordinates through each view's layout.
    const Point hole(300, 210);

    struct Case {
        const char *name;
        bool frame;
        double cornerRadius;
        bool fit;
        double zoom;
    };
    const Case cases[] = {
        {"fitted, framed with rounded corners and a shadow", true, 24, true, 1},
        {"zoomed in past the canvas, framed", true, 24, false, 2.5},
        {"fitted, plain", false, 0, true, 1},
        {"zoomed out, plain", false, 0, false, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameStyle style;
        style.fill = FrameFillKind::gradient;
        style.padding = 40;
        style.cornerRadius = c.cornerRadius;
        style.shadowOpacity = 0.6;
        model().setFrameStyle(style);
        CapturePreferences::setPreviewFrameInEditor(c.frame);
        // Each grab opens a fresh view under the same style, fit and zoom, grabs the whole canvas
        // area, and returns the hole's position in shot coordinates.
        const auto grabArea = [&](const QImage &bitmap) {
            EditorView &v = open(Image::fromQImage(bitmap), {900, 600});
            v.setFitZoom(c.fit);
            v.setZoom(c.zoom);
            v.canvasArea()->refresh();
            return std::make_pair(v.canvasArea()->grab().toImage(),
                                  ImageGeometry::imageToView(hole, v.canvasArea()->layout()));
        };
        const auto [skipped, at] = grabArea(opaque);
        const auto [painted, same] = grabArea(holed);
        ASSERT_EQ(skipped.size(), painted.size());
        // The hole's view point is floored to a pixel and moved from the shot into canvas-area
        // coordinates; both grabs have the same size, as asserted above.
        const QPoint holeInArea = view().canvasArea()->shot()->mapTo(
            view().canvasArea(), QPoint(int(std::floor(at.x)), int(std::floor(at.y))));
        int differing = 0;
        // Pixels within a Manhattan distance of 8 of the hole are skipped, since at zoom 2.5 one
        // image pixel covers more than two screen pixels and blends into its neighbours.
        for (int y = 0; y < skipped.height(); ++y)
            for (int x = 0; x < skipped.width(); ++x)
                if ((QPoint(x, y) - holeInArea).manhattanLength() > 8 &&
                    !near(skipped.pixelColor(x, y), painted.pixelColor(x, y)))
                    ++differing;
        EXPECT_EQ(differing, 0);
        // Only the plain fitted case is checked: 600 by 400 fits in 900 by 600 without shrinking,
        // so the hole is exactly one screen pixel.
        if (!c.frame && c.fit) {
            // Pixel for pixel on screen, the transparent pixel shows the checkerboard's dark
            // square, which nothing else on the canvas has.
            const QImage tile = EditorCanvasArea::checkerTile(false);
            int checker = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QPoint p = holeInArea + QPoint(dx, dy);
                    // The tile is indexed from the canvas area's corner, so this assumes the
                    // checkerboard starts there.
                    const QColor square =
                        tile.pixelColor(p.x() % tile.width(), p.y() % tile.height());
                    // A neighbour counts only where its checker square differs from the tile's
                    // first pixel and the painted colour equals that square; exactly one of the
                    // nine may match.
                    if (square != tile.pixelColor(0, 0) && painted.pixelColor(p) == square)
                        ++checker;
                }
            EXPECT_EQ(checker, 1);
        }
    }
}

// Around an opaque capture the canvas shows the checkerboard, tile for tile from the canvas's
// corner, in bands wide and narrow alike, and the capture itself pixel for pixel.
TEST_F(CanvasComposition, TheCheckerboardFillsEveryPixelAroundTheCapture)
{
    struct Case {
        const char *name;
        QSize image;
    };
    // All three sizes fit within 900 by 600; the capture is compared at its own size, so the test
    // needs it shown at scale 1. 860 by 200, for example, leaves 20 on each side and 200 above and
    // below.
    const Case cases[] = {
        {"narrow bands left and right", {700, 500}},
        {"wide bands above and below", {860, 200}},
        {"a band on every side", {300, 330}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QImage bitmap(c.image, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < bitmap.height(); ++y)
            for (int x = 0; x < bitmap.width(); ++x)
                bitmap.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, 90));
        CapturePreferences::setPreviewFrameInEditor(false);
        EditorView &v = open(Image::fromQImage(bitmap), {900, 600});
        const QImage shown = v.canvasArea()->grab().toImage();
        // The capture's rect on screen is the shot's offset in the canvas area plus the layout
        // origin.
        const QRect image(v.canvasArea()->shot()->mapTo(v.canvasArea(), QPoint(0, 0)) +
                              v.canvasArea()->layout().origin.toQt().toPoint(),
                          c.image);
        // The compare loop indexes the bitmap wherever the rect contains a point, so the whole
        // rect must lie inside the grab.
        ASSERT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(image));
        const QImage tile = EditorCanvasArea::checkerTile(false);
        int wrong = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QPoint p(x, y);
                const QRgb want = image.contains(p)
                                      ? bitmap.pixel(p - image.topLeft())
                                      : tile.pixel(x % tile.width(), y % tile.height());
                // Alpha is forced to opaque on both sides, so only the colour channels are
                // compared.
                wrong += (shown.pixel(p) | 0xff000000u) != (want | 0xff000000u) ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The canvas's scroll bars look exactly as the style draws any other scroll bar.
TEST_F(CanvasComposition, TheScrollBarsLookAsTheStyleDrawsThem)
{
    // 2000 by 1000 at zoom 2 gives a 4000 by 2000 shot inside a 1000 by 600 canvas, so both scroll
    // bars must appear.
    open(solidImage(2000, 1000), {1000, 600});
    view().resize(1100, 800);
    view().show();
    // The event loop is turned after showing and after zooming, so the layout and the scroll
    // ranges are settled before the values are set.
    QCoreApplication::processEvents();
    view().setFitZoom(false);
    view().setZoom(2);
    QCoreApplication::processEvents();
    QScrollArea *scroll = view().canvasArea()->scrollArea();
    scroll->horizontalScrollBar()->setValue(700);
    scroll->verticalScrollBar()->setValue(500);
    for (QScrollBar *bar : {scroll->horizontalScrollBar(), scroll->verticalScrollBar()}) {
        SCOPED_TRACE(bar->orientation() == Qt::Horizontal ? "horizontal" : "vertical");
        ASSERT_TRUE(bar->isVisible());
        const QImage shown =
            view().grab(QRect(bar->mapTo(&view(), QPoint(0, 0)), bar->size())).toImage();
        // A standalone scroll bar with the same range, page step, value and size is drawn by the
        // style alone; the canvas's bar must match it pixel for pixel.
        QScrollBar plain(bar->orientation());
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setValue(bar->value());
        plain.resize(bar->size());
        const QImage drawn = plain.grab().toImage();
        ASSERT_EQ(shown.size(), drawn.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != drawn.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

// The capture is drawn without the corners' clip path where it covers whole pixels, so those
// pixels must lie inside the rounded shape, also in a capsule and off the pixel grid.
TEST(FramePreviewCover, CoveredPixelsLieInsideTheRoundedShape)
{
    const struct {
        QRectF image;
        double radius;
    } cases[] = {
        {{48, 48, 904, 504}, 0}, {{48, 48, 904, 504}, 20},    {{10.5, 7.25, 300.5, 200}, 12},
        {{0, 0, 120, 80}, 60},   {{3.3, 4.4, 640, 360}, 300}, {{0, 0, 3840, 2160}, 96},
        {{20, 20, 2.5, 2.5}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 x %2 at r %3")
                         .arg(c.image.width())
                         .arg(c.image.height())
                         .arg(c.radius)
                         .toStdString());
        const QPainterPath shape = continuousCorners::roundedRect(c.image, c.radius);
        // coveredBy gives the whole pixels that are drawn without the clip path.
        const QRegion covered = FramePreview::coveredBy(c.image, c.radius);
        for (const QRect &part : covered) {
            // A pixel may touch the edge; contains() counts the edge as outside.
            EXPECT_TRUE(shape.contains(QRectF(part).adjusted(0.01, 0.01, -0.01, -0.01)))
                << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
        }
        // Nothing more than the corners is left to the clip path (a capsule is all corners).
        if (c.radius * 4 < std::min(c.image.width(), c.image.height())) {
            // For 904 by 504 at radius 20, 4 * 20 = 80 is below 504, so the covered region must
            // span more than 902 of the width; for 120 by 80 at radius 60 the check is skipped.
            EXPECT_GT(covered.boundingRect().width(), c.image.width() - 2);
        }
    }
}

TEST_F(CanvasComposition, HoverReadsTheCaptureUnlessAGestureRuns)
{
    CapturePreferences::setPreviewFrameInEditor(true);
    // A red capture with a 10-pixel blue strip on its left edge, so a reading taken left of the
    // capture shows blue only if it clamps to the nearest edge.
    QImage bitmap(200, 100, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::red);
    QPainter(&bitmap).fillRect(0, 0, 10, 100, Qt::blue);
    open(Image::fromQImage(bitmap), {1000, 600});
    CanvasMouseCatcher *catcher = view().canvasArea()->shot()->catcher();
    // Sends a buttonless move at a point in the catcher's own coordinates.
    auto move = [&](QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, catcher->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(catcher, &event);
    };
    const ImageGeometry::Layout layout = view().canvasArea()->layout();
    // Over the gutter, left of the capture: the nearest edge pixel.
    move(QPointF(layout.origin.x - 10, layout.origin.y + 50));
    EXPECT_EQ(view().hoverColor(), QColor(Qt::blue));
    // A drawing in progress keeps the reading, leaving included.
    view().gesture().draftStart = Point(1, 1);
    move(QPointF(layout.origin.x + 100, layout.origin.y + 50));
    EXPECT_EQ(view().hoverColor(), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(catcher, &leave);
    // While the gesture runs, leaving the catcher keeps the hover point.
    EXPECT_TRUE(view().hoverPoint());
    view().gesture().draftStart.reset();
    // With the draft cleared, the same leave event clears both the point and the colour.
    QCoreApplication::sendEvent(catcher, &leave);
    EXPECT_FALSE(view().hoverPoint());
    EXPECT_FALSE(view().hoverColor());
}

TEST_F(CanvasComposition, AZoomChangeKeepsTheMiddleImagePointInPlace)
{
    open(solidImage(2000, 1000), {1000, 600});
    view().resize(1100, 800);
    view().show();
    QCoreApplication::processEvents();
    view().setFitZoom(false);
    view().setZoom(1);
    QCoreApplication::processEvents();
    QScrollArea *scroll = view().canvasArea()->scrollArea();
    scroll->horizontalScrollBar()->setValue(300);
    scroll->verticalScrollBar()->setValue(100);
    const QSize shown = scroll->viewport()->size();
    // A scroll value is the viewport's offset into the shot, so adding half the viewport gives the
    // view point at its centre.
    const Point before =
        ImageGeometry::viewToImage(Point(300 + shown.width() / 2.0, 100 + shown.height() / 2.0),
                                   view().canvasArea()->layout());
    view().setZoom(2);
    QCoreApplication::processEvents();
    const Point after = ImageGeometry::viewToImage(
        Point(scroll->horizontalScrollBar()->value() + shown.width() / 2.0,
              scroll->verticalScrollBar()->value() + shown.height() / 2.0),
        view().canvasArea()->layout());
    // After zooming to 2 the centre must show the same image point, within one image pixel.
    EXPECT_NEAR(after.x, before.x, 1);
    EXPECT_NEAR(after.y, before.y, 1);
}

TEST_F(CanvasComposition, TheInlineEditorSitsInTheBoxInTheNotesLook)
{
    // An 800 by 600 image on an 800 by 600 canvas gives scale 1, origin 0 and image y flipped as
    // 600 - y.
    const ImageGeometry::Layout layout = ImageGeometry::layout(Size(800, 600), Size(800, 600));
    struct Case {
        const char *name;
        Annotation note;
        QRectF frame;
        QColor text;
    };
    // Traced: the plain note spans x 100 to 300 and view y 440 to 500, so an inset of 2 gives
    // (102, 442, 196, 56); the bubble insets 8.4 across and 5.6 down, with black text on the light
    // fill; the 10 by 10 note becomes 20 wide and 1.2 * 30 = 36 high, centred on (105, 495),
    // giving (95, 477).
    const Case cases[] = {
        {"plain: inset 2, in the ink",
         Annotation{.kind = AnnotationKind::text,
                    .start = {100, 100},
                    .end = {300, 160},
                    .color = QColor(200, 0, 0),
                    .fontSize = 20,
                    .textBubble = false},
         QRectF(102, 442, 196, 56), QColor(200, 0, 0)},
        {"bubble on a light fill: black text inset by the pads",
         Annotation{.kind = AnnotationKind::text,
                    .start = {100, 100},
                    .end = {300, 160},
                    .color = QColor(255, 255, 0),
                    .fontSize = 20,
                    .textBubble = true},
         QRectF(108.4, 445.6, 183.2, 48.8), Qt::black},
        {"too narrow: 20 wide, 1.2 x the font high",
         Annotation{.kind = AnnotationKind::text,
                    .start = {100, 100},
                    .end = {110, 110},
                    .color = QColor(0, 0, 200),
                    .fontSize = 30,
                    .textBubble = false},
         QRectF(95, 477, 20, 36), QColor(0, 0, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = InlineCanvasTextView::placement(c.note, layout);
        EXPECT_NEAR(p.frame.x(), c.frame.x(), 0.01);
        EXPECT_NEAR(p.frame.y(), c.frame.y(), 0.01);
        EXPECT_NEAR(p.frame.width(), c.frame.width(), 0.01);
        EXPECT_NEAR(p.frame.height(), c.frame.height(), 0.01);
        EXPECT_EQ(p.textColor, c.text);
        // A bubble placement is expected exactly for the bubble note.
        EXPECT_EQ(p.bubble.has_value(), c.note.textBubble);
    }
}

TEST_F(CanvasComposition, TypingGrowsTheBoxAndTheKeysEndIt)
{
    open(solidImage(800, 600), {800, 600});
    const std::vector<QUuid> ids = add({Annotation{.kind = AnnotationKind::text,
                                                   .start = {100, 100},
                                                   .end = {140, 130},
                                                   .textBubble = false}});
    model().setSelectedAnnotationIDs({ids[0]});
    const std::size_t undoBefore = model().undoSnapshots().size();
    view().setEditingText(note(ids[0]));
    InlineCanvasTextView *editor = view().canvasArea()->shot()->textEditor();
    ASSERT_TRUE(editor);
    const double widthBefore = note(ids[0]).end.x - note(ids[0]).start.x;
    // The leading spaces here and the trailing ones below are dropped from the committed text.
    typeInto(editor, "  a much longer line");
    // A plain Return adds a line break; only Control with Return commits the text.
    QKeyEvent newline(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(editor, &newline);
    typeInto(editor, "second  ");
    EXPECT_GT(note(ids[0]).end.x - note(ids[0]).start.x, widthBefore);
    // Typing changes the note's size and text, yet no undo snapshot is recorded until the commit.
    EXPECT_EQ(model().undoSnapshots().size(), undoBefore); // no step while typing
    // A size picked in the strip while typing is kept by the commit.
    view().setFontSize(32);
    const std::size_t beforeCommit = model().undoSnapshots().size();
    // The commit records exactly one snapshot and keeps the font size picked during typing.
    sendKey(editor, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(view().editingText());
    EXPECT_EQ(note(ids[0]).text, "a much longer line\nsecond");
    EXPECT_EQ(note(ids[0]).fontSize, 32);
    EXPECT_EQ(model().undoSnapshots().size(), beforeCommit + 1);
    // The editor widget is checked as gone only after the event loop has run.
    QCoreApplication::processEvents();
    EXPECT_FALSE(view().canvasArea()->shot()->textEditor());
}

TEST_F(CanvasComposition, EscapeOnAnEmptyNewBoxDeletesIt)
{
    open(solidImage(800, 600), {800, 600});
    const std::vector<QUuid> ids =
        add({Annotation{.kind = AnnotationKind::text, .start = {100, 100}, .end = {140, 130}}});
    view().setEditingText(note(ids[0]));
    // An empty draft on the freshly added box makes Escape remove the note instead of keeping it.
    view().setInlineTextDraft("");
    sendKey(view().canvasArea()->shot()->textEditor(), Qt::Key_Escape);
    EXPECT_TRUE(model().annotations().empty());
}

TEST_F(CanvasComposition, TheEmptyStateHintNamesTheShortcutOrTheTray)
{
    const QString region = rawText(HotkeyAction::region);
    CapturePreferences::setHotkey(region, 21, 0x120000); // Ctrl+Shift+4
    // The hint shows the region action's effective shortcut as display text.
    EXPECT_EQ(EditorCanvasArea::emptyStateHint(),
              "Press " + hotkeyActions::effectiveCombo(HotkeyAction::region).display() +
                  " to grab a region");
    // With the region hotkey disabled, the hint falls back to pointing at the tray icon.
    CapturePreferences::disableHotkey(region);
    EXPECT_EQ(EditorCanvasArea::emptyStateHint(),
              "Capture a region from the tray icon to get started");
}

} // namespace
} // namespace vintrel::testing
