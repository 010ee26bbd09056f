/*
 * Tests FrameRenderer's framing of a capture: output size and padding, corner clipping, gradient
 * fill, shadow offset and blur, border, vignette and grain, ruler units, failure from the redact
 * tile cache, and the magnifier loupe. The helpers build flat captures at a chosen pixel scale and
 * read colours at points with y up, so every check is written in points whatever the density. Each
 * test starts from a style with everything off and switches on only the feature it checks.
 */
#include "Markup/Annotation.h"
#include "Markup/ImageOverlay.h"
#include "Rendering/FrameRenderer.h"
#include "Rendering/FrameStyle.h"
#include "Rendering/RedactTileCache.h"
#include "support/FailingRedactTiles.h"
#include "support/ScopedShared.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>

using namespace vintrel;
using vintrel::testing::FailingRedactTiles;
using vintrel::testing::ScopedShared;

namespace {

// The bitmap is width × scale by height × scale pixels, rounded, so the Image keeps a point size
// of width × height; for example, 60 × 40 at scale 2 gives 120 × 80 pixels.
Image flatCapture(double width, double height, double scale, QColor color)
{
    QImage bitmap(int(std::round(width * scale)), int(std::round(height * scale)),
                  QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(color);
    return Image::fromQImage(bitmap, scale);
}

// The colour at an image point (origin bottom-left, y up).
QColor framedAt(const Image &image, double x, double y)
{
    // Points become pixel indices by scaling and flooring, with y flipped because QImage rows run
    // top-down: on a 40-point-high image at scale 1, y 0.5 reads row floor(39.5) = 39, the bottom
    // row. Callers pass half-point coordinates so the floor lands inside a pixel, not on a
    // boundary.
    const double s = image.pixelScale();
    return image.bitmap().pixelColor(int(std::floor(x * s)),
                                     int(std::floor((image.size().height - y) * s)));
}

// A style that draws only what a test turns on.
FrameStyle bareStyle()
{
    // Fields not set here, such as shadowBlur, shadowY, backgroundBlur and backgroundNoise, keep
    // FrameStyle's defaults.
    FrameStyle style;
    style.fill = FrameFillKind::none;
    style.padding = 0;
    style.cornerRadius = 0;
    style.shadowOpacity = 0;
    style.borderThickness = 0;
    return style;
}

FrameStyle whiteBackdrop()
{
    // Every filled style in these tests is padded by 48 points per side (checked below), so the
    // capture's lower-left corner sits at (48, 48).
    FrameStyle style = bareStyle();
    style.fill = FrameFillKind::color;
    style.setSolidColor(Qt::white);
    return style;
}

} // namespace

TEST(FramedRender, SizeAndCornerClip)
{
    const Image capture = flatCapture(60, 40, 1, Qt::red);
    FrameStyle style = bareStyle();
    style.cornerRadius = 12;
    // With no fill, the render keeps the capture's size and adds no padding.
    const Image framed = FrameRenderer::render(capture, style, {});
    EXPECT_EQ(framed.size(), Size(60, 40));
    // Half a point into each corner lies outside a 12-point arc, so those pixels are transparent.
    EXPECT_EQ(framedAt(framed, 0.5, 0.5).alpha(), 0);
    EXPECT_EQ(framedAt(framed, 59.5, 39.5).alpha(), 0);
    EXPECT_EQ(framedAt(framed, 30, 20), QColor(Qt::red));
    // The arc's centre is at (12, 12); the distance to (6, 0.5) is sqrt(36 + 132.25) ≈ 12.97,
    // which is more than 12, so the point is cut away.
    EXPECT_EQ(framedAt(framed, 6, 0.5), QColor(Qt::transparent)); // still inside the corner's arc
    EXPECT_EQ(framedAt(framed, 30, 0.5), QColor(Qt::red));

    // Only the top corners are rounded for the `top` style.
    style.cornerStyle = FrameCornerStyle::top;
    // The `top` style leaves the bottom corners square, so the bottom-left and bottom-right
    // samples stay red.
    const Image top = FrameRenderer::render(capture, style, {});
    EXPECT_EQ(framedAt(top, 0.5, 39.5).alpha(), 0);
    EXPECT_EQ(framedAt(top, 0.5, 0.5), QColor(Qt::red));
    EXPECT_EQ(framedAt(top, 59.5, 0.5), QColor(Qt::red));

    // A filled backdrop is padded by at least 48 points, at the capture's own density.
    FrameStyle filled = whiteBackdrop();
    filled.padding = 10;
    const Image padded = FrameRenderer::render(flatCapture(60, 40, 2, Qt::red), filled, {});
    // The padding asked for is 10, but the 48-point minimum wins: 60 + 2 × 48 = 156 and 40 + 2 ×
    // 48 = 136, and 156 points at scale 2 give 312 pixels.
    EXPECT_EQ(padded.size(), Size(156, 136));
    EXPECT_EQ(padded.pixelWidth(), 312);
    // The capture begins at x 48, so 47.5 falls in the padding and 48.5 falls on the capture.
    EXPECT_EQ(framedAt(padded, 47.5, 60), QColor(Qt::white));
    EXPECT_EQ(framedAt(padded, 48.5, 60), QColor(Qt::red));
}

TEST(FramedRender, GradientRunsFromTopToBottom)
{
    FrameStyle style = bareStyle();
    style.fill = FrameFillKind::gradient;
    style.setGradientStart(QColor(255, 0, 0));
    style.setGradientEnd(QColor(0, 0, 255));
    const Image framed = FrameRenderer::render(flatCapture(20, 20, 1, Qt::white), style, {});
    // A gradient fill pads like a solid one: 20 + 96 = 116. The top row (y 115.5) takes the start
    // colour and the bottom row takes the end colour.
    EXPECT_EQ(framed.size(), Size(116, 116));
    const QColor top = framedAt(framed, 58, 115.5);
    const QColor bottom = framedAt(framed, 58, 0.5);
    EXPECT_GT(top.red(), 250);
    EXPECT_LT(top.blue(), 5);
    EXPECT_GT(bottom.blue(), 250);
    EXPECT_LT(bottom.red(), 5);
}

TEST(FramedRender, ShadowFallsShadowYPixelsBelow)
{
    // shadowY counts pixels, so its reach in points is 10 / scale: 10 at scale 1 and 5 at scale 2.
    // The quarter-point samples sit just inside and just outside the shadow's lower edge.
    for (const double scale : {1.0, 2.0}) {
        FrameStyle style = whiteBackdrop();
        style.shadowOpacity = 0.5;
        style.shadowBlur = 0;
        style.shadowY = 10;
        const Image framed = FrameRenderer::render(flatCapture(40, 40, scale, Qt::red), style, {});
        // The image spans y 48 to 88; its shadow reaches 10 pixels below it.
        const double reach = 10 / scale;
        // A half-opacity shadow over the white backdrop reads 127 grey.
        EXPECT_EQ(framedAt(framed, 68, 48 - reach + 0.25), QColor(127, 127, 127)) << scale;
        EXPECT_EQ(framedAt(framed, 68, 48 - reach - 0.25), QColor(Qt::white)) << scale;
        // The shadow falls only downward, so just above the capture's top edge at 88 the backdrop
        // stays white.
        EXPECT_EQ(framedAt(framed, 68, 88.25), QColor(Qt::white)) << scale;
    }

    // A blurred shadow spreads past the offset, and fades.
    FrameStyle blurred = whiteBackdrop();
    blurred.shadowOpacity = 0.5;
    blurred.shadowBlur = 8;
    blurred.shadowY = 0;
    blurred.cornerRadius = 10;
    for (const double scale : {1.0, 1.5}) {
        // The capture spans x 48 to 348. The sample at y 47.5 lies just below its bottom edge and
        // the one at 42.5 lies farther out, so the blur makes near darker than far, and far is
        // still not white.
        const Image soft = FrameRenderer::render(flatCapture(300, 40, scale, Qt::red), blurred, {});
        const int near = qGray(framedAt(soft, 100, 47.5).rgb());
        const int far = qGray(framedAt(soft, 100, 42.5).rgb());
        EXPECT_LT(near, far);
        EXPECT_LT(far, 255);
        // A straight edge casts the same shadow all along; it fades round the corners.
        for (const double x : {70.0, 198.0, 290.0})
            EXPECT_EQ(framedAt(soft, x, 45.5), framedAt(soft, 100, 45.5)) << x << " at " << scale;
        EXPECT_GT(qGray(framedAt(soft, 49, 45.5).rgb()), qGray(framedAt(soft, 100, 45.5).rgb()));
    }

    // No shadow below the opacity threshold, or with neither blur nor offset.
    for (const auto &[opacity, blur, y] : {std::tuple{0.001, 8.0, 10.0}, {0.5, 0.0, 0.0}}) {
        FrameStyle none = whiteBackdrop();
        none.shadowOpacity = opacity;
        none.shadowBlur = blur;
        none.shadowY = y;
        const Image plain = FrameRenderer::render(flatCapture(40, 40, 1, Qt::red), none, {});
        // y 45 is 3 points below the capture's bottom edge, where any shadow would show.
        EXPECT_EQ(framedAt(plain, 68, 45), QColor(Qt::white)) << opacity;
    }
}

TEST(FramedRender, TransparentPixelsShowTheShadowCastingFill)
{
    FrameStyle style = whiteBackdrop();
    style.shadowOpacity = 0.5;
    style.shadowY = 4;
    // (58, 58) is the centre of the capture, which spans 48 to 68. A fully transparent capture
    // shows black there rather than the white backdrop.
    const Image framed = FrameRenderer::render(flatCapture(20, 20, 1, Qt::transparent), style, {});
    EXPECT_EQ(framedAt(framed, 58, 58), QColor(Qt::black));
}

TEST(FramedRender, BorderLiesOnTheImage)
{
    const Image capture = flatCapture(40, 40, 1, Qt::red);
    FrameStyle style = whiteBackdrop();
    style.setBorderColor(QColor(0, 0, 255));
    // A 0.05-point border draws nothing visible: the first capture column, at 48.5, stays red.
    style.borderThickness = 0.05;
    EXPECT_EQ(framedAt(FrameRenderer::render(capture, style, {}), 48.5, 68), QColor(Qt::red));
    style.borderThickness = 2;
    // A 2-point border covers capture columns 48 and 49 and leaves column 50 red. The padding at
    // 47.5 stays white, so the border lies on the image and does not widen the frame.
    const Image bordered = FrameRenderer::render(capture, style, {});
    EXPECT_EQ(framedAt(bordered, 48.5, 68), QColor(0, 0, 255));
    EXPECT_EQ(framedAt(bordered, 49.5, 68), QColor(0, 0, 255));
    EXPECT_EQ(framedAt(bordered, 50.5, 68), QColor(Qt::red));
    EXPECT_EQ(framedAt(bordered, 47.5, 68), QColor(Qt::white));
}

TEST(FramedRender, VignetteAndGrainAreFixed)
{
    FrameStyle style = whiteBackdrop();
    // The canvas is 10 + 96 = 106 points. The corner and the point 15 points from the centre stay
    // white, while the point 38 points out, just inside the ring's end, is darkened.
    style.backgroundBlur = 1;
    const Image vignetted = FrameRenderer::render(flatCapture(10, 10, 1, Qt::red), style, {});
    // Canvas 106: the ring ends 0.55 of the half diagonal (about 41.2) from the centre.
    EXPECT_EQ(framedAt(vignetted, 0.5, 0.5), QColor(Qt::white));
    EXPECT_EQ(framedAt(vignetted, 53 + 15, 53), QColor(Qt::white));
    EXPECT_LT(framedAt(vignetted, 53 + 38, 53).red(), 240);

    style.backgroundBlur = 0;
    style.backgroundNoise = 1;
    // The grain must be the same on every render, so two separate renders compare equal bitmap for
    // bitmap.
    const Image first = FrameRenderer::render(flatCapture(10, 10, 1, Qt::red), style, {});
    const Image second = FrameRenderer::render(flatCapture(10, 10, 1, Qt::red), style, {});
    EXPECT_EQ(first.bitmap(), second.bitmap());
    // Cells of 3 points: equal within a cell, varying between cells.
    EXPECT_EQ(framedAt(first, 0.5, 0.5), framedAt(first, 2.5, 2.5));
    bool varies = false;
    // Steps one 3-point cell at a time along the bottom row until a cell differs from the first,
    // for up to nine cells.
    for (int x = 3; x < 30 && !varies; x += 3)
        varies = framedAt(first, x + 0.5, 0.5) != framedAt(first, 0.5, 0.5);
    EXPECT_TRUE(varies);
}

TEST(FramedRender, RulerUnitComesFromTheCaller)
{
    const Image capture = flatCapture(120, 60, 2, Qt::white);
    const Annotation ruler{.kind = AnnotationKind::ruler,
                           .start = {10, 20},
                           .end = {90, 20},
                           .color = Qt::black,
                           .lineWidth = 2};
    // The bool in the last argument picks the ruler's unit. At scale 2, a length in points and the
    // same length in pixels give different labels, so the bitmaps differ, and leaving the argument
    // out matches the `true` form.
    const Image points = FrameRenderer::drawAnnotations(capture, {ruler}, {}, {true, {}});
    const Image pixels = FrameRenderer::drawAnnotations(capture, {ruler}, {}, {false, {}});
    EXPECT_NE(points.bitmap(), pixels.bitmap());
    EXPECT_EQ(points.bitmap(), FrameRenderer::drawAnnotations(capture, {ruler}).bitmap());
}

TEST(FramedRender, AFailedConcealFailsTheCheckedFramedRender)
{
    const Image capture = flatCapture(60, 40, 1, Qt::white);
    const Annotation blur{.kind = AnnotationKind::conceal, .start = {5, 5}, .end = {40, 30}};
    {
        // While `failing` lives, the conceal cannot get its tile and renderChecked gives no value.
        // After the block ends, the same call succeeds.
        const ScopedShared<RedactTileCache> failing(std::make_shared<FailingRedactTiles>());
        EXPECT_FALSE(FrameRenderer::renderChecked(capture, whiteBackdrop(), {blur}).has_value());
    }
    EXPECT_TRUE(FrameRenderer::renderChecked(capture, whiteBackdrop(), {blur}).has_value());
}

TEST(Loupe, MagnifiesTheCapturesPixelsIntoACircle)
{
    // White, with the source's left half blue and right half green.
    QImage bitmap(200, 150, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    // QImage rows 70 to 89 are points y 60 to 80 in this 150-high image (150 − 90 = 60). The blue
    // half covers columns 40 to 49 and the green half columns 50 to 59, filling the source
    // rectangle.
    QPainter painter(&bitmap);
    painter.fillRect(40, 70, 10, 20, Qt::blue);
    painter.fillRect(50, 70, 10, 20, Qt::green);
    painter.end();
    const Image capture = Image::fromQImage(bitmap);
    // Source (40, 60, 20, 20): a 72-point loupe on the right, centred on (114, 70).
    const Annotation loupe{.kind = AnnotationKind::magnifier, .start = {40, 60}, .end = {60, 80}};
    // A filled rectangle over the source is markup, not part of the magnified pixels.
    const Annotation cover{.kind = AnnotationKind::rectangle,
                           .start = {40, 60},
                           .end = {60, 80},
                           .color = Qt::black,
                           .shapeFill = ShapeFill::opaque};
    // The black cover is drawn first, yet the loupe shows blue and green, because it magnifies the
    // capture's own pixels.
    const Image result = FrameRenderer::drawAnnotations(capture, {cover, loupe});
    // Points 15 to either side of the loupe's centre fall in the left (blue) and right (green)
    // halves of the magnified source.
    EXPECT_EQ(framedAt(result, 114 - 15, 70), QColor(Qt::blue));
    EXPECT_EQ(framedAt(result, 114 + 15, 70), QColor(Qt::green));
    EXPECT_EQ(framedAt(result, 80, 36),
              QColor(Qt::white)); // the loupe square's corner, off the circle
    EXPECT_EQ(framedAt(result, 114, 70 + 35.5), QColor(Qt::white)); // the white ring
    // The wedge, white, between the source and the loupe.
    EXPECT_EQ(qGray(framedAt(result, 70, 70).rgb()), qGray(QColor(Qt::white).rgb()));

    // The preview is the bare 72-point loupe. Its corner lies off the circle and is transparent,
    // and a source only 4 points wide gives no preview at all.
    const auto preview = FrameRenderer::previewLoupe(capture, Rect(40, 60, 20, 20));
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->size(), Size(72, 72));
    EXPECT_EQ(framedAt(*preview, 36 - 15, 36), QColor(Qt::blue));
    EXPECT_EQ(framedAt(*preview, 36 + 15, 36), QColor(Qt::green));
    EXPECT_EQ(framedAt(*preview, 1, 1).alpha(), 0);
    EXPECT_FALSE(FrameRenderer::previewLoupe(capture, Rect(40, 60, 4, 20)).has_value());
}
