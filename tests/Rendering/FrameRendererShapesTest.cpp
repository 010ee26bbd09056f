/*
 * These tests cover how FrameRenderer draws concealing notes, rectangles, ovals and rulers onto
 * small synthetic captures. Each test builds a capture from stripedCapture or a blank QImage and
 * renders it with drawAnnotations or drawAnnotationsChecked. It then reads pixels back through
 * at(), which takes image points with y up. stripeContrast measures how readable the stripe band
 * still is, as the grey spread along the row y = 30. The failure test installs FailingRedactTiles
 * as the shared RedactTileCache before rendering, and that replacement lasts for the test's scope.
 */
#include "Markup/Annotation.h"
#include "Rendering/FrameRenderer.h"
#include "Rendering/RedactTileCache.h"
#include "support/FailingRedactTiles.h"
#include "support/ScopedShared.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FailingRedactTiles;
using vintrel::testing::ScopedShared;

namespace {

// 100 x 60 points at `scale`: white, with a black-on-white "text" band of stripes.
Image stripedCapture(double scale = 1)
{
    // The pixel size is the point size times scale, truncated; stripes are placed in scaled
    // coordinates so they land on the same points at any scale.
    QImage bitmap(int(100 * scale), int(60 * scale), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    // This draws 2-wide stripes every 4 from x = 10 to 86, covering bitmap rows 25 to 35, which is
    // also y = 25 to 35 in y-up points because 60 - 35 = 25.
    for (int x = 10; x < 90; x += 4)
        painter.fillRect(QRectF(x * scale, 25 * scale, 2 * scale, 10 * scale), Qt::black);
    painter.end();
    return Image::fromQImage(bitmap, scale);
}

// A conceal note spans the rect from its origin to its opposite corner, in a distinctive colour so
// an erase box can be recognised by its pixels.
Annotation conceal(ConcealType type, Rect r)
{
    return Annotation{.kind = AnnotationKind::conceal,
                      .start = r.origin,
                      .end = Point(r.maxX(), r.maxY()),
                      .color = QColor(10, 20, 30),
                      .concealType = type};
}

// A pixel of the result by image point, y up.
QColor at(const Image &image, double x, double y)
{
    const double s = image.pixelScale();
    // The y coordinate is mirrored against the height before scaling. For example, on the 100 x 60
    // capture the point (50, 5) reads bitmap row 55, near the bottom.
    return image.bitmap().pixelColor(int(x * s), int((image.size().height - y) * s));
}

// This samples pixel centres x + 0.5 for x from 20 to 79 across the stripe row. It gives about 255
// for black and white stripes and 0 when the row is uniform.
int stripeContrast(const Image &image)
{
    int lo = 255, hi = 0;
    for (int x = 20; x < 80; ++x) {
        const int g = qGray(at(image, x + 0.5, 30).rgb());
        lo = std::min(lo, g);
        hi = std::max(hi, g);
    }
    return hi - lo;
}

class FrameRendererShapes : public ::testing::Test {};

} // namespace

TEST_F(FrameRendererShapes, ConcealNotesHideWhatLiesUnderThem)
{
    const Image capture = stripedCapture();
    // The helper is checked first: unconcealed stripes must measure above 200, or the low-contrast
    // checks below would prove nothing.
    ASSERT_GT(stripeContrast(capture), 200);
    for (ConcealType type : {ConcealType::blur, ConcealType::pixelate, ConcealType::erase}) {
        const auto result =
            FrameRenderer::drawAnnotationsChecked(capture, {conceal(type, Rect(5, 20, 90, 20))});
        ASSERT_TRUE(result);
        // Pixelate may keep some variation, so its bound is 60; blur and erase must leave the row
        // nearly flat, under 10.
        EXPECT_LT(stripeContrast(*result), type == ConcealType::pixelate ? 60 : 10) << int(type);
        // The point (50, 5) lies below the note's bottom edge at y = 20, so it must stay white.
        EXPECT_EQ(at(*result, 50, 5), QColor(Qt::white)) << "outside the note";
    }
    // An erase note that does not match the background is a box in its colour.
    Annotation box = conceal(ConcealType::erase, Rect(5, 20, 90, 20));
    // With matching off, the erase fills with the note's own colour, so the sample inside reads
    // exactly (10, 20, 30).
    box.eraseMatchesBackground = false;
    EXPECT_EQ(at(FrameRenderer::drawAnnotations(capture, {box}), 50, 30), QColor(10, 20, 30));
}

TEST_F(FrameRendererShapes, TinyOrOutsideConcealNotesDrawNothing)
{
    const Image capture = stripedCapture();
    // This 2-point-wide note sits over the first stripe; that stripe staying black shows a note
    // this narrow is not drawn.
    const Image thin =
        FrameRenderer::drawAnnotations(capture, {conceal(ConcealType::erase, Rect(11, 25, 2, 10))});
    EXPECT_EQ(at(thin, 11.5, 30), QColor(Qt::black));
    const Image outside = FrameRenderer::drawAnnotations(
        capture, {conceal(ConcealType::blur, Rect(200, 200, 50, 50))});
    // The note lies wholly outside the 100 x 60 capture, so the output bitmap must equal the
    // input.
    EXPECT_EQ(outside.bitmap(), capture.bitmap());
}

TEST_F(FrameRendererShapes, AFailedPatchCoversTheAreaAndFailsTheRender)
{
    // For this scope the shared tile cache fails every patch request.
    const ScopedShared<RedactTileCache> failing(std::make_shared<FailingRedactTiles>());
    const Image capture = stripedCapture();
    const std::vector<Annotation> notes = {conceal(ConcealType::blur, Rect(5, 20, 90, 20))};
    // The checked variant reports failure by returning an empty result.
    EXPECT_FALSE(FrameRenderer::drawAnnotationsChecked(capture, notes));
    // The preview still shows the area covered, never readable.
    const Image preview = FrameRenderer::drawAnnotations(capture, notes);
    // The unchecked preview still paints over the area in the note's colour, so no stripe contrast
    // remains.
    EXPECT_EQ(stripeContrast(preview), 0);
    EXPECT_EQ(at(preview, 50, 30), QColor(10, 20, 30));
}

TEST_F(FrameRendererShapes, RectanglesOvalsAndRulers)
{
    QImage blank(100, 100, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    const Image capture = Image::fromQImage(blank);
    Annotation rect{.kind = AnnotationKind::rectangle,
                    .start = Point(20, 20),
                    .end = Point(80, 80),
                    .color = QColor(0, 0, 255),
                    .lineWidth = 4,
                    .shapeFill = ShapeFill::translucent,
                    .rectangleStyle = RectangleStyle::basic};
    const Image framed = FrameRenderer::drawAnnotations(capture, {rect});
    // The point (50, 20.5) lies on the bottom edge y = 20, inside the 4-wide stroke.
    EXPECT_EQ(at(framed, 50, 20.5), QColor(0, 0, 255));   // outline in the full colour
    EXPECT_EQ(at(framed, 20.5, 20.5), QColor(0, 0, 255)); // basic: square corner
    // A 0.35 alpha blue over white gives red and green of about 255 × 0.65 ≈ 166, while blue stays
    // 255.
    const QColor inside = at(framed, 50, 50);             // fill at alpha 0.35 over white
    EXPECT_NEAR(inside.red(), 166, 2);
    EXPECT_EQ(inside.blue(), 255);

    rect.shapeFill = ShapeFill::opaque;
    const Image solid = FrameRenderer::drawAnnotations(capture, {rect});
    EXPECT_EQ(at(solid, 50, 50), QColor(0, 0, 255));
    // The point (19, 50) is one point left of the edge at x = 20.
    EXPECT_EQ(at(solid, 19, 50), QColor(Qt::white)); // no outline past the edge

    Annotation oval = rect;
    oval.kind = AnnotationKind::oval;
    oval.shapeFill = ShapeFill::transparent;
    const Image ring = FrameRenderer::drawAnnotations(capture, {oval});
    EXPECT_EQ(at(ring, 50, 50), QColor(Qt::white));
    // The point (21, 21) is inside the bounding box but outside the ellipse inscribed in it.
    EXPECT_EQ(at(ring, 21, 21), QColor(Qt::white)); // the corner lies outside the oval
    EXPECT_EQ(at(ring, 50, 20.5), QColor(0, 0, 255));

    // A ruler labelled in points; its label sits above and right of the midpoint.
    const Annotation ruler{.kind = AnnotationKind::ruler,
                           .start = Point(10, 10),
                           .end = Point(90, 10),
                           .color = QColor(0, 0, 0),
                           .lineWidth = 2};
    const Image measured = FrameRenderer::drawAnnotations(capture, {ruler});
    EXPECT_EQ(at(measured, 50, 10.5), QColor(Qt::black));
    // This counts dark pixels in x from 58 to 89 and y from 19 to 31, which is up and to the right
    // of the midpoint (50, 10); more than 10 means a label was drawn there.
    int inked = 0;
    for (int y = 19; y < 32; ++y)
        for (int x = 58; x < 90; ++x)
            inked += qGray(at(measured, x, y).rgb()) < 128;
    EXPECT_GT(inked, 10);
}
