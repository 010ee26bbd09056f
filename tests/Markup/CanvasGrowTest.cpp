#include "Markup/CanvasGrow.h"
#include "Markup/Annotation.h"
#include "Markup/AnnotationHitTest.h"
#include "Markup/TextCallout.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// A white capture whose rightmost two points are red and whose lowest two are blue (the
// bottom-right corner is red), at `scale` pixels per point.
Image edgedCapture(double width, double height, double scale)
{
    QImage bitmap(int(width * scale), int(height * scale), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.fillRect(QRectF(0, (height - 2) * scale, width * scale, 2 * scale), Qt::blue);
    painter.fillRect(QRectF((width - 2) * scale, 0, 2 * scale, height * scale), Qt::red);
    painter.end();
    return Image::fromQImage(bitmap, scale);
}

// The colour at an image point (origin bottom-left, y up).
QColor at(const Image &image, double x, double y)
{
    const double s = image.pixelScale();
    return image.bitmap().pixelColor(int(x * s), int((image.size().height - y) * s));
}

} // namespace

TEST(CanvasGrow, CoverageBoxes)
{
    const Size image(800, 600);
    const Annotation straight{
        .kind = AnnotationKind::arrow, .start = {10, 10}, .end = {50, 10}, .lineWidth = 2};
    EXPECT_EQ(CanvasGrow::coverageBox(straight, image), Rect(-2, -2, 64, 24));

    Annotation bent = straight;
    bent.control = Point(30, 80);
    EXPECT_EQ(CanvasGrow::coverageBox(bent, image), Rect(-2, -2, 64, 94));

    const Annotation thin{
        .kind = AnnotationKind::line, .start = {10, 10}, .end = {20, 30}, .lineWidth = 0.5};
    EXPECT_EQ(CanvasGrow::coverageBox(thin, image), Rect(9, 9, 12, 22));

    const Annotation ink{.kind = AnnotationKind::freehand,
                         .start = {10, 10},
                         .end = {10, 10},
                         .lineWidth = 3,
                         .points = {{10, 10}, {40, -5}, {25, 30}}};
    EXPECT_EQ(CanvasGrow::coverageBox(ink, image), Rect(7, -8, 36, 41));

    Annotation label{.kind = AnnotationKind::text, .start = {100, 100}, .end = {200, 140}};
    label.control = Point(150, 40);
    const Rect box = AnnotationHitTest::textRect(label).insetBy(-6, -6);
    EXPECT_EQ(CanvasGrow::coverageBox(label, image), box.unionWith(Rect(142, 32, 16, 16)));
    label.textBubble = false;
    EXPECT_EQ(CanvasGrow::coverageBox(label, image), box);
}

TEST(CanvasGrow, EmptyPadsGiveTheSameImage)
{
    const Image capture = edgedCapture(10, 10, 1);
    const auto grown = CanvasGrow::expand(capture, {});
    ASSERT_TRUE(grown.has_value());
    EXPECT_TRUE(grown->isSameObject(capture));
}

TEST(CanvasGrow, MarginsTakeTheEdgeColours)
{
    for (const double scale : {1.0, 2.0}) {
        const Image capture = edgedCapture(10, 8, scale);
        const auto grown = CanvasGrow::expand(capture, {.left = 4, .right = 20, .bottom = 3});
        ASSERT_TRUE(grown.has_value());
        EXPECT_EQ(grown->size(), Size(34, 11));
        EXPECT_DOUBLE_EQ(grown->pixelScale(), scale);
        // The right margin is pure red from top to bottom, corners included.
        for (const double y : {0.5, 5.0, 10.5})
            EXPECT_EQ(at(*grown, 30, y), QColor(Qt::red)) << scale << " " << y;
        // The left edge is white above two blue points: the mean of that strip.
        const QColor left = at(*grown, 1, 5);
        EXPECT_NEAR(left.redF(), 0.75, 0.01);
        EXPECT_NEAR(left.blueF(), 1.0, 0.01);
        // The bottom strip runs only under the capture: four fifths blue, one fifth red.
        const QColor bottom = at(*grown, 8, 1);
        EXPECT_NEAR(bottom.redF(), 0.2, 0.01);
        EXPECT_NEAR(bottom.blueF(), 0.8, 0.01);
        // The capture lands at (left, bottom) unchanged.
        EXPECT_EQ(at(*grown, 4.5, 3.5), QColor(Qt::blue));
        EXPECT_EQ(at(*grown, 8, 8), QColor(Qt::white));
        EXPECT_EQ(at(*grown, 13.5, 8), QColor(Qt::red));
    }
}

TEST(CanvasGrow, GrowingOneSideKeepsTheOthers)
{
    const Image capture = edgedCapture(10, 8, 1);
    const auto taller = CanvasGrow::expand(capture, {.top = 5});
    ASSERT_TRUE(taller.has_value());
    EXPECT_EQ(taller->size(), Size(10, 13));
    EXPECT_EQ(at(*taller, 0.5, 0.5), QColor(Qt::blue));
    EXPECT_EQ(at(*taller, 0.5, 10), QColor(255, 204, 204)); // white with one fifth red

    const auto wider = CanvasGrow::expand(capture, {.left = 30});
    ASSERT_TRUE(wider.has_value());
    EXPECT_EQ(wider->size(), Size(40, 8));
    EXPECT_EQ(at(*wider, 30.5, 0.5), QColor(Qt::blue));
}

TEST(CanvasGrow, ANarrowCaptureSamplesWhatItHas)
{
    QImage bitmap(1, 4, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(QColor(0, 128, 0));
    const Image capture = Image::fromQImage(bitmap);
    EXPECT_EQ(CanvasGrow::edgeColor(capture, CanvasGrow::Side::right), QColor(0, 128, 0));
    EXPECT_EQ(CanvasGrow::edgeColor(Image(), CanvasGrow::Side::top), QColor(Qt::black));
}
