/*
 * These tests check FrameRenderer's pixel-scale and bitmap-size helpers. They also check how it
 * draws overlays, arrows, highlights, spotlights, counters, text and hand-drawn ink, judged by
 * sampling pixels from the result. frameFlatCapture makes a uniform capture of a given point size,
 * scale and colour. frameAt reads the pixel under an image point with y up, flooring after
 * scaling. near compares all four channels within a tolerance, and brightness sums RGB into the
 * range 0 to 765. Several tests also render twice and compare whole bitmaps, so repeatability is
 * checked along with appearance.
 */
#include "Rendering/FrameRenderer.h"
#include "Foundation/YUpCanvas.h"
#include "Markup/Annotation.h"
#include "Markup/ImageOverlay.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vintrel;

namespace {

Image frameFlatCapture(double width, double height, double scale = 1, QColor color = Qt::white)
{
    // Point sizes are rounded after scaling, so 10 points at scale 2 give 20 pixels.
    QImage bitmap(int(std::round(width * scale)), int(std::round(height * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return Image::fromQImage(bitmap, scale);
}

// The colour at an image point (origin bottom-left, y up).
QColor frameAt(const Image &image, double x, double y)
{
    const double s = image.pixelScale();
    const int px = int(std::floor(x * s));
    // The point y is mirrored against the point height before scaling. For example, on a 100-point
    // image at scale 2, the point y = 2 reads bitmap row floor(98 × 2) = 196.
    const int py = int(std::floor((image.size().height - y) * s));
    return image.bitmap().pixelColor(px, py);
}

bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    // Alpha is compared too, so a transparent pixel never matches an opaque colour with the same
    // RGB.
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance &&
           std::abs(a.alpha() - b.alpha()) <= tolerance;
}

int brightness(const QColor &c)
{
    return c.red() + c.green() + c.blue();
}

Annotation arrow(Point start, Point end, ArrowType type = ArrowType::shape)
{
    return Annotation{.kind = AnnotationKind::arrow, .start = start, .end = end, .arrowType = type};
}

} // namespace

TEST(FrameRenderer, PixelScaleAndBitmapSizes)
{
    // Here 20 pixels over 10 points give 2. An image with fewer pixels than points, and an empty
    // Image, are both expected to report 1.
    EXPECT_DOUBLE_EQ(FrameRenderer::pixelScale(frameFlatCapture(10, 10, 2)), 2);
    EXPECT_DOUBLE_EQ(FrameRenderer::pixelScale(
                         Image::withPointSize(QImage(5, 5, QImage::Format_RGB32), Size(10, 10))),
                     1);
    EXPECT_DOUBLE_EQ(FrameRenderer::pixelScale(Image()), 1);

    const struct {
        Size points;
        double scale;
        int width, height;
    } cases[] = {{{0.2, 0.2}, 1, 1, 1}, {{10.5, 3}, 1, 11, 3}, {{10, 4}, 2, 20, 8}};
    for (const auto &c : cases) {
        int runs = 0;
        // The draw callback must run exactly once per bitmap.
        const auto image = FrameRenderer::bitmap(c.points, c.scale, [&](YUpCanvas &) { ++runs; });
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(image->pixelWidth(), c.width);
        EXPECT_EQ(image->pixelHeight(), c.height);
        EXPECT_EQ(image->size(), c.points);
    }
    // A NaN dimension yields no image at all.
    EXPECT_FALSE(FrameRenderer::bitmap(Size(NAN, 3), 1, [](YUpCanvas &) {}).has_value());
}

TEST(FrameRenderer, NothingToDrawGivesTheSameImage)
{
    const Image capture = frameFlatCapture(40, 30);
    // An empty annotation list returns the very same image object, not a new one.
    EXPECT_TRUE(FrameRenderer::drawAnnotations(capture, {}).isSameObject(capture));
}

TEST(FrameRenderer, OverlaysWidenTheCanvasAndKeepTheirOpacity)
{
    const Image capture = frameFlatCapture(100, 100, 2);
    ImageOverlay overlay{
        .image = frameFlatCapture(50, 50, 2, Qt::blue), .origin = {-40, -40}, .opacity = 0.5};
    // The overlay reaches from -40 to 10 on each axis, so the union with the 0 to 100 capture is
    // 140 points, which is 280 pixels at scale 2. The checks below use the new origin, so capture
    // point (x, y) is now at (x + 40, y + 40).
    const Image result = FrameRenderer::drawAnnotations(capture, {}, {overlay});
    EXPECT_EQ(result.size(), Size(140, 140));
    EXPECT_EQ(result.pixelWidth(), 280);
    // The point (2, 2) is overlay only: half-opaque blue. At (45, 45) the same blue blends over
    // white to (128, 128, 255). At (120, 120) only the capture shows, and (2, 120) is covered by
    // neither, so it stays transparent.
    EXPECT_TRUE(near(frameAt(result, 2, 2), QColor(0, 0, 255, 128), 2));  // overlay alone
    EXPECT_TRUE(near(frameAt(result, 45, 45), QColor(128, 128, 255), 2)); // overlay over capture
    EXPECT_TRUE(near(frameAt(result, 120, 120), Qt::white));              // capture, 40 in
    EXPECT_EQ(frameAt(result, 2, 120).alpha(), 0);                        // beyond both
}

TEST(FrameRenderer, ArrowIsUprightRedWithAShadowBelowItThatIsNotCut)
{
    const Image capture = frameFlatCapture(100, 100);
    // The arrow runs along y = 20 with y up, so ink must show at y = 20 and white at y = 80.
    const Image result = FrameRenderer::drawAnnotations(capture, {arrow({10, 20}, {90, 20})});
    EXPECT_EQ(result.size(), capture.size());
    EXPECT_TRUE(near(frameAt(result, 40, 20), peltoInk())); // y up: the arrow is near the bottom
    EXPECT_TRUE(near(frameAt(result, 40, 80), Qt::white));
    // The shaft at x = 40 is about 5 points wide; its shadow falls below, beyond the outline.
    const int below = brightness(frameAt(result, 40, 15));
    const int above = brightness(frameAt(result, 40, 25));
    EXPECT_LT(below, above);
    // The shadow must be at least 20 below full white (765), not just darker than above.
    EXPECT_LT(below, 3 * 255 - 20);
    // An arrow past the edge is cut off, not grown into.
    const Image past = FrameRenderer::drawAnnotations(capture, {arrow({50, 50}, {150, 50})});
    EXPECT_EQ(past.size(), capture.size());
}

TEST(FrameRenderer, ClassicCapsAndDots)
{
    const Image capture = frameFlatCapture(200, 100);
    Annotation withCircle = arrow({20, 50}, {180, 50}, ArrowType::classic);
    withCircle.endCap = ArrowCap::circle;
    const Image circled = FrameRenderer::drawAnnotations(capture, {withCircle});
    // The point (180, 56) is 6 points from the end, inside the cap disc; with no cap, the same
    // point must stay near white.
    EXPECT_TRUE(near(frameAt(circled, 180, 56), peltoInk(), 10)); // disc of radius 7.6
    withCircle.endCap = ArrowCap::none;
    const Image bare = FrameRenderer::drawAnnotations(capture, {withCircle});
    EXPECT_GT(brightness(frameAt(bare, 180, 56)), 3 * 255 - 60);

    Annotation twin = arrow({20, 50}, {180, 50}, ArrowType::double_);
    const Image doubled = FrameRenderer::drawAnnotations(capture, {twin});
    // Chevron wings open 30 degrees back from both ends.
    EXPECT_TRUE(near(frameAt(doubled, 180 - 10, 50 + 10 * std::tan(M_PI / 6)), peltoInk(), 40));
    EXPECT_TRUE(near(frameAt(doubled, 20 + 10, 50 - 10 * std::tan(M_PI / 6)), peltoInk(), 40));

    Annotation dotted = arrow({20, 50}, {180, 50}, ArrowType::classic);
    dotted.dashStyle = LineDashStyle::dotted;
    dotted.endCap = ArrowCap::none;
    const Image dots = FrameRenderer::drawAnnotations(capture, {dotted});
    int inked = 0;
    int gaps = 0;
    // This scans the line's row at pixel centres for x from 40 to 139; dark pixels (under 300)
    // count as ink and bright ones (over 600) as gaps. More than 20 of each means a broken, dotted
    // stroke.
    for (double x = 40; x < 140; x += 1) {
        const int b = brightness(frameAt(dots, x + 0.5, 50.5));
        inked += b < 300;
        gaps += b > 600;
    }
    EXPECT_GT(inked, 20);
    EXPECT_GT(gaps, 20);
}

TEST(FrameRenderer, HighlightsAreTranslucentAndPaintedOnce)
{
    const Image capture = frameFlatCapture(100, 100);
    Annotation stroke{.kind = AnnotationKind::highlight,
                      .color = QColor(255, 0, 0),
                      .points = {{10, 50}, {90, 50}, {30, 50}}};
    const Image result = FrameRenderer::drawAnnotations(capture, {stroke});
    // 40% red over white leaves green and blue at 255 × 0.6 = 153.
    const QColor expected(255, 153, 153); // 40% red over white
    EXPECT_TRUE(near(frameAt(result, 50, 50), expected));
    EXPECT_TRUE(near(frameAt(result, 20, 50), expected)); // crossed twice, no darker
    // Ink at y = 55.5 but none at 57 puts the stroke's half-width between 5.5 and 7 points around
    // y = 50.
    EXPECT_TRUE(near(frameAt(result, 50, 55.5), expected));
    EXPECT_TRUE(near(frameAt(result, 50, 57), Qt::white));

    // A highlight with start and end but no points fills the rectangle from (10, 10) to (30, 20),
    // with a lighter tint than the stroke.
    Annotation flat{.kind = AnnotationKind::highlight,
                    .start = {10, 10},
                    .end = {30, 20},
                    .color = QColor(0, 0, 255)};
    const Image box = FrameRenderer::drawAnnotations(capture, {flat});
    EXPECT_TRUE(near(frameAt(box, 20, 15), QColor(166, 166, 255)));
    EXPECT_TRUE(near(frameAt(box, 20, 25), Qt::white));
}

TEST(FrameRenderer, SpotlightsDimEverythingButTheirHoles)
{
    const Image capture = frameFlatCapture(200, 100);
    Annotation a{.kind = AnnotationKind::spotlight, .start = {10, 10}, .end = {90, 90}};
    Annotation b{.kind = AnnotationKind::spotlight, .start = {60, 10}, .end = {150, 90}};
    ImageOverlay overlay{.image = frameFlatCapture(10, 10), .origin = {180, 0}};
    // The arrow sits between the two spotlights in the list, and the overlay covers x from 180 to
    // 190 and y from 0 to 10.
    const Image result =
        FrameRenderer::drawAnnotations(capture, {a, arrow({100, 95}, {190, 95}), b}, {overlay});
    const QColor dimmed(115, 115, 115);
    EXPECT_TRUE(near(frameAt(result, 30, 50), Qt::white));
    EXPECT_TRUE(near(frameAt(result, 120, 50), Qt::white));
    // At x = 75, inside both holes, the area is expected dimmed like the outside, while areas
    // inside just one hole stay clear.
    EXPECT_TRUE(near(frameAt(result, 75, 50), dimmed));    // where the holes overlap
    EXPECT_TRUE(near(frameAt(result, 170, 50), dimmed));   // outside both
    // The point (185, 5) lies in the overlay, which is expected to stay white above the dimming.
    EXPECT_TRUE(near(frameAt(result, 185, 5), Qt::white)); // the overlay lies above the dimming
}

TEST(FrameRenderer, CountersNumberThemselvesInOrder)
{
    const Image capture = frameFlatCapture(300, 100);
    // The pins are 70 apart, so their tips sit at (30, 60), (100, 60), (170, 60) and (240, 60).
    auto pins = [](std::initializer_list<long long> steps) {
        std::vector<Annotation> notes;
        double x = 30;
        for (long long step : steps) {
            notes.push_back(Annotation{.kind = AnnotationKind::counter,
                                       .start = {x - 20, 30},
                                       .end = {x, 60},
                                       .stepValue = step});
            x += 70;
        }
        return notes;
    };
    // Zero steps must render exactly like 1, 2 and 4: the explicit 7 in between does not change
    // the last automatic number, and a 5 there would differ.
    const Image automatic = FrameRenderer::drawAnnotations(capture, pins({0, 0, 7, 0}));
    const Image explicitNumbers = FrameRenderer::drawAnnotations(capture, pins({1, 2, 7, 4}));
    EXPECT_EQ(automatic.bitmap(), explicitNumbers.bitmap());
    EXPECT_NE(automatic.bitmap(),
              FrameRenderer::drawAnnotations(capture, pins({1, 2, 7, 5})).bitmap());

    // The disc carries the ink colour and white digits; the spike points at the tip's side.
    const double r = 10 * 18.0 / 14;
    // These checks measure from the first tip at (30, 60) in multiples of r. Ink at 1.2r towards
    // the lower-left start side and white at 1.3r the opposite way show the spike points back
    // towards the note's start.
    EXPECT_TRUE(near(frameAt(automatic, 30 + 0.85 * r, 60), peltoInk(), 10));
    EXPECT_TRUE(near(frameAt(automatic, 30 - 1.2 * r * 0.55, 60 - 1.2 * r * 0.83), peltoInk(), 30));
    EXPECT_TRUE(near(frameAt(automatic, 30 + 1.3 * r * 0.55, 60 + 1.3 * r * 0.83), Qt::white, 30));
    int white = 0;
    // This scans a square of side r around the tip at half-point steps and counts near-white
    // pixels (over 700), which are the digits.
    for (double dx = -r / 2; dx < r / 2; dx += 0.5)
        for (double dy = -r / 2; dy < r / 2; dy += 0.5)
            white += brightness(frameAt(automatic, 30 + dx, 60 + dy)) > 700;
    EXPECT_GT(white, 5);
}

TEST(FrameRenderer, TextIsUprightInsideItsBox)
{
    const Image capture = frameFlatCapture(200, 200);
    Annotation plain{.kind = AnnotationKind::text,
                     .start = {20, 20},
                     .end = {180, 180},
                     .color = QColor(0, 0, 255),
                     .text = QStringLiteral("HHHH"),
                     .textBubble = false};
    const Image result = FrameRenderer::drawAnnotations(capture, {plain});
    auto inkIn = [&](const Image &image, double y0, double y1) {
        int count = 0;
        for (double y = y0; y < y1; y += 1)
            for (double x = 20; x < 180; x += 1)
                count += frameAt(image, x, y).blue() > frameAt(image, x, y).red() + 40;
        return count;
    };
    EXPECT_GT(inkIn(result, 155, 180), 50); // the line hangs from the box's top
    EXPECT_EQ(inkIn(result, 20, 150), 0);

    Annotation bubble = plain;
    bubble.textBubble = true;
    // The control point (100, 0) lies below the box, so the tail reaches down through (100, 10).
    // The bubble fills blue and the text turns white.
    bubble.control = Point(100, 0);
    const Image bubbled = FrameRenderer::drawAnnotations(capture, {bubble});
    EXPECT_TRUE(near(frameAt(bubbled, 30, 30), QColor(0, 0, 255)));
    EXPECT_TRUE(near(frameAt(bubbled, 100, 10), QColor(0, 0, 255))); // in the tail
    int whiteText = 0;
    for (double x = 20; x < 180; x += 1)
        for (double y = 140; y < 175; y += 1)
            whiteText += brightness(frameAt(bubbled, x, y)) > 700;
    EXPECT_GT(whiteText, 50);
}

TEST(FrameRenderer, HandDrawnInkIsRepeatable)
{
    const Image capture = frameFlatCapture(300, 200, 2);
    auto notes = [](std::uint64_t seed) {
        // The same seed drives both the freehand points and the hand-drawn arrow; equal seeds must
        // give identical bitmaps, while seed 43 must differ.
        Annotation ink{.kind = AnnotationKind::freehand, .handDrawn = true, .handDrawnSeed = seed};
        for (int i = 0; i < 30; ++i)
            ink.points.push_back(Point(20 + 8 * i, 100 + 30 * std::sin(i / 4.0)));
        Annotation sketch = Annotation{.kind = AnnotationKind::arrow,
                                       .start = {20, 20},
                                       .end = {260, 60},
                                       .handDrawnSeed = seed,
                                       .arrowType = ArrowType::handdrawn};
        return std::vector<Annotation>{ink, sketch};
    };
    const Image first = FrameRenderer::drawAnnotations(capture, notes(42));
    const Image again = FrameRenderer::drawAnnotations(capture, notes(42));
    EXPECT_EQ(first.bitmap(), again.bitmap());
    EXPECT_NE(first.bitmap(), FrameRenderer::drawAnnotations(capture, notes(43)).bitmap());
}
