/*
 * Checks that the selection handles drawn around an annotation in view coordinates agree with the
 * annotation hit test in image coordinates, at several zoom levels. Each test builds a
 * SelectionHandles from one annotation and a layout made by layoutAt. It then reads the grips, the
 * frame outline, the counter ring or the painted bounds, or paints the handles into an image. Grip
 * centres are mapped back through toImage so they can be fed to AnnotationHitTest.
 */
#include "Editor/SelectionHandles.h"

#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace vintrel::testing {
namespace {

using K = AnnotationKind;
using Shape = SelectionHandles::Shape;
using Handle = AnnotationHitTest::Handle;

// Shared by every layout and by the hit test calls, so both sides see the same image.
const Size imageSize{400, 300};

// The origin is fixed at (30, 20), so only the scale varies between layouts. The expectations
// further down put image (100, 100) at view (130, 220) at scale 1, and at (830, 1620) at scale 8.
// So image y counts up from the bottom of the 300-high image, while view y counts down.
ImageGeometry::Layout layoutAt(double scale)
{
    return {.scale = scale,
            .origin = {30, 20},
            .drawnSize = {imageSize.width * scale, imageSize.height * scale},
            .imageSize = imageSize};
}

// Turns a grip centre, given as a Qt view point, back into image coordinates so
// AnnotationHitTest::handle can judge it.
Point toImage(QPointF view, const ImageGeometry::Layout &layout)
{
    return ImageGeometry::viewToImage({view.x(), view.y()}, layout);
}

// Gives one annotation of each kind, plus variants: a curved arrow with a control point, a text
// bubble and a plain text, a counter with step 3, and a freehand stroke. The oval's end lies
// before its start, so reversed corners are covered too. EachKindShowsItsGroupOfHandles picks
// entries by index (0, 2, 4, 5, 6, 7), so the order must be kept.
std::vector<Annotation> everyKind()
{
    Annotation curved{.kind = K::arrow, .start = {40, 40}, .end = {200, 60}};
    curved.control = Point{120, 120};
    curved.pathStyle = ArrowPathStyle::curveLeft;
    Annotation bubble{.kind = K::text, .start = {100, 200}, .end = {220, 240}, .text = "Hello"};
    Annotation plain = bubble;
    plain.textBubble = false;
    Annotation counter{.kind = K::counter, .start = {150, 150}, .end = {175, 175}, .fontSize = 24};
    counter.stepValue = 3;
    Annotation stroke{.kind = K::freehand, .points = {{20, 30}, {90, 80}, {160, 40}}};
    return {
        Annotation{.kind = K::arrow, .start = {40, 40}, .end = {200, 60}},
        curved,
        Annotation{.kind = K::line, .start = {50, 250}, .end = {250, 100}},
        Annotation{.kind = K::ruler, .start = {50, 250}, .end = {250, 250}},
        bubble,
        plain,
        counter,
        Annotation{.kind = K::rectangle, .start = {60, 70}, .end = {260, 190}},
        Annotation{.kind = K::oval, .start = {260, 190}, .end = {60, 70}},
        Annotation{.kind = K::conceal, .start = {60, 70}, .end = {260, 190}},
        Annotation{.kind = K::spotlight, .start = {60, 70}, .end = {260, 190}},
        Annotation{.kind = K::magnifier, .start = {60, 70}, .end = {160, 170}},
        Annotation{.kind = K::highlight, .points = {{20, 30}, {90, 80}, {160, 40}}},
        stroke,
    };
}

// A round trip at half, normal and double zoom: every grip centre, mapped back to the image, must
// be found by the hit test as the very handle that grip claims to be.
TEST(SelectionHandles, EveryHandleSitsWhereTheHitTestGrabsIt)
{
    for (double scale : {0.5, 1.0, 2.0}) {
        for (const Annotation &note : everyKind()) {
            SCOPED_TRACE(::testing::Message() << rawValue(note.kind) << " at scale " << scale);
            const SelectionHandles handles(note, layoutAt(scale));
            const auto grips = handles.grips();
            // Without this, a kind with no grips would pass the inner loop without checking
            // anything.
            ASSERT_FALSE(grips.empty());
            for (const auto &grip : grips) {
                const auto found = AnnotationHitTest::handle(toImage(grip.center, layoutAt(scale)),
                                                             note, imageSize, scale);
                EXPECT_EQ(found, grip.handle);
            }
        }
    }
}

TEST(SelectionHandles, EachKindShowsItsGroupOfHandles)
{
    const auto layout = layoutAt(2);
    const auto view = [&](Point p) {
        const Point v = ImageGeometry::imageToView(p, layout);
        return QPointF(v.x, v.y);
    };
    const auto notes = everyKind();
    struct Case {
        const Annotation &note;
        std::vector<Shape> shapes;
        std::vector<QPointF> centres;
        bool outline;
        bool ring;
    };
    // Case holds references, so these point into notes, which must outlive cases.
    const Annotation &straight = notes[0], &line = notes[2], &bubble = notes[4], &plain = notes[5],
                     &counter = notes[6], &rect = notes[7];
    const Rect textBox = AnnotationHitTest::textRect(bubble);
    // The third argument matches the one ACountersRingFollowsItsPinAndTheZoom passes for a
    // one-digit step value; this counter's step value is 3.
    const auto pin = NumberPin::geometry(counter, imageSize, 1);
    // A straight arrow gets two end dots and a diamond at the midpoint: (40,40) and (200,60) give
    // (120,50). A bubble gets squares at the mid-left and mid-right of its text box plus one at
    // its tail. Plain text gets two squares, with their centres left unchecked. A counter gets one
    // square at its pin tip and a ring. A rectangle gets eight dots running from (60,70) through
    // the edge midpoints, such as (160,70) and (260,130), and an outline.
    const Case cases[] = {
        {straight,
         {Shape::dot, Shape::dot, Shape::diamond},
         {view({40, 40}), view({200, 60}), view({120, 50})},
         false,
         false},
        {line, {Shape::dot, Shape::dot}, {view(line.start), view(line.end)}, false, false},
        {bubble,
         {Shape::square, Shape::square, Shape::square},
         {view({textBox.minX(), textBox.midY()}), view({textBox.maxX(), textBox.midY()}),
          view(TextCallout::resolvedTail(bubble))},
         false,
         false},
        {plain, {Shape::square, Shape::square}, {}, false, false},
        {counter, {Shape::square}, {view(pin.tip)}, false, true},
        {rect,
         std::vector<Shape>(8, Shape::dot),
         {view({60, 70}), view({160, 70}), view({260, 70}), view({260, 130}), view({260, 190}),
          view({160, 190}), view({60, 190}), view({60, 130})},
         true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(rawValue(c.note.kind));
        const SelectionHandles handles(c.note, layout);
        const auto grips = handles.grips();
        ASSERT_EQ(grips.size(), c.shapes.size());
        for (std::size_t i = 0; i < grips.size(); ++i) {
            EXPECT_EQ(grips[i].shape, c.shapes[i]);
            // An empty list of centres checks only the shapes, as for plain text.
            if (!c.centres.empty()) {
                EXPECT_NEAR(grips[i].center.x(), c.centres[i].x(), 1e-9);
                EXPECT_NEAR(grips[i].center.y(), c.centres[i].y(), 1e-9);
            }
        }
        EXPECT_EQ(handles.frameOutline().has_value(), c.outline);
        EXPECT_EQ(handles.counterRing().has_value(), c.ring);
    }
}

// The ring's half width is the pin radius times the scale, plus 5 view points. At scale 2 that is
// twice the radius plus 5, so the margin does not grow with zoom. The ring is also centred on the
// pin's centre in view coordinates. Step 10 is built with 2 and step 9 with 1, and the last check
// shows the two-digit value gives the wider ring.
TEST(SelectionHandles, ACountersRingFollowsItsPinAndTheZoom)
{
    for (std::int64_t step : {9, 10}) {
        Annotation counter{.kind = K::counter, .start = {150, 150}, .end = {175, 175}};
        counter.stepValue = step;
        const auto pin = NumberPin::geometry(counter, imageSize, step < 10 ? 1 : 2);
        for (double scale : {1.0, 2.0}) {
            SCOPED_TRACE(::testing::Message() << step << " at " << scale);
            const auto ring = SelectionHandles(counter, layoutAt(scale)).counterRing();
            ASSERT_TRUE(ring);
            EXPECT_NEAR(ring->width() / 2, pin.radius * scale + 5, 1e-9);
            const Point centre = ImageGeometry::imageToView(pin.center, layoutAt(scale));
            EXPECT_NEAR(ring->center().x(), centre.x, 1e-9);
            EXPECT_NEAR(ring->center().y(), centre.y, 1e-9);
        }
    }
    Annotation nine{.kind = K::counter, .start = {150, 150}, .end = {175, 175}};
    nine.stepValue = 9;
    Annotation ten = nine;
    ten.stepValue = 10;
    EXPECT_LT(SelectionHandles(nine, layoutAt(1)).counterRing()->width(),
              SelectionHandles(ten, layoutAt(1)).counterRing()->width());
}

TEST(SelectionHandles, TheFrameOutlineRunsSixPointsOutsideTheBoxAtAnyZoom)
{
    struct Case {
        Annotation note;
        double scale;
        QRectF outline;
    };
    const Case cases[] = {
        // A point: a 14 pt square around it (from 6 pt before it), every dot on the point.
        {Annotation{.kind = K::rectangle, .start = {100, 100}, .end = {100, 100}}, 1,
         QRectF(130 - 6, 220 - 6, 14, 14)},
        {Annotation{.kind = K::rectangle, .start = {100, 100}, .end = {100, 100}}, 8,
         QRectF(830 - 6, 20 + 200 * 8 - 6, 14, 14)},
        // A straight horizontal stroke is at least one image point high.
        {Annotation{.kind = K::freehand, .points = {{10, 50}, {60, 50}, {110, 50}}}, 2,
         QRectF(30 + 20 - 6, 20 + 249 * 2 - 6, 200 + 12, 2 + 12)},
        {Annotation{.kind = K::oval, .start = {200, 100}, .end = {100, 150}}, 0.5,
         QRectF(30 + 50 - 6, 20 + 75 - 6, 50 + 12, 25 + 12)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << rawValue(c.note.kind) << " at " << c.scale);
        const SelectionHandles handles(c.note, layoutAt(c.scale));
        const auto outline = handles.frameOutline();
        ASSERT_TRUE(outline);
        EXPECT_NEAR(outline->x(), c.outline.x(), 1e-9);
        EXPECT_NEAR(outline->y(), c.outline.y(), 1e-9);
        EXPECT_NEAR(outline->width(), c.outline.width(), 1e-9);
        EXPECT_NEAR(outline->height(), c.outline.height(), 1e-9);
        // Painted bounds must cover the outline, or a repaint of those bounds would leave part of
        // it behind.
        EXPECT_TRUE(handles.paintedBounds().contains(*outline));
    }
}

// The handle's centre pixel must be white, the pixel 5 points to its right must be mostly blue,
// and the pixel at (7.5, -3) must be empty. These distances are in view points at zoom 0.1, 1 and
// 8, so the handles keep one size on screen.
TEST(SelectionHandles, HandlesPaintWhiteWithABlueRimAtTheSameSizeAtEveryZoom)
{
    const Annotation line{.kind = K::line, .start = {20, 280}, .end = {380, 280}};
    for (double scale : {0.1, 1.0, 8.0}) {
        SCOPED_TRACE(scale);
        const auto layout = layoutAt(scale);
        const SelectionHandles handles(line, layout);
        const QRectF bounds = handles.paintedBounds();
        // Two extra pixels allow for toSize rounding and for offsets that floor onto the last
        // column or row.
        QImage canvas(bounds.size().toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // Shifts painting so the painted bounds' top-left lands on pixel (0, 0); anything drawn
        // outside those bounds falls off the canvas.
        painter.translate(-bounds.topLeft());
        handles.paint(painter);
        painter.end();
        const QPointF centre = handles.grips().front().center - bounds.topLeft();
        const auto pixel = [&](QPointF offset) {
            const QPointF at = centre + offset;
            // Flooring picks the pixel that holds the fractional point.
            return canvas.pixelColor(int(std::floor(at.x())), int(std::floor(at.y())));
        };
        EXPECT_EQ(pixel({0, 0}), QColor(Qt::white));
        // The rim: 5 pt out from the centre, whatever the zoom.
        const QColor rim = pixel({5, 0});
        EXPECT_GT(rim.blue(), 200);
        EXPECT_LT(rim.red(), 120);
        // This spot lies past the rim, so nothing may be painted there.
        EXPECT_EQ(pixel({7.5, -3}).alpha(), 0);
    }
}

} // namespace
} // namespace vintrel::testing
