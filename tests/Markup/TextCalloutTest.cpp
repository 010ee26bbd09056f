/*
 * Tests the text callout geometry: the size and placement of an empty note, the tail point under a
 * box, the text box estimate, fitting and refitting a note's box, the fill chosen against a text
 * colour, and the bubble outline with its tail. Boxes grow upward, so end.y is the top edge and
 * fit keeps start.x and end.y.
 */
#include "Markup/TextCallout.h"
#include "Markup/Annotation.h"
#include "Markup/AnnotationHitTest.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Start and end default to one point, so the note has a box of no size.
Annotation textNote(const QString &text, bool bubble, Point start = {100, 100},
                    Point end = {100, 100})
{
    return Annotation{.kind = AnnotationKind::text,
                      .start = start,
                      .end = end,
                      .text = text,
                      .textBubble = bubble};
}

const QString sentence = QStringLiteral(
    "The quick brown fox jumps over the lazy dog while the careful reader checks the wrap");

} // namespace

TEST(TextCallout, SizesAndTails)
{
    // At size 18 an empty note is 53.8 by 34.38, hung from the given point: start.y = 200 − 34.38
    // = 165.62 and end.x = 100 + 53.8 = 153.8.
    const Size empty = TextCallout::emptySize(18);
    EXPECT_NEAR(empty.width, 53.8, 1e-9);
    EXPECT_NEAR(empty.height, 34.38, 1e-9);
    const auto placed = TextCallout::placeEmpty({100, 200}, 18);
    EXPECT_NEAR(placed.start.y, 165.62, 1e-9);
    EXPECT_NEAR(placed.end.x, 153.8, 1e-9);
    // The tail sits under the box's middle, x 50 for width 100, and drops 9 at size 12 but 15 at
    // size 30.
    EXPECT_EQ(TextCallout::defaultTail(Rect(0, 0, 100, 40), 12), Point(50, -9));
    EXPECT_EQ(TextCallout::defaultTail(Rect(0, 0, 100, 40), 30), Point(50, -15));
}

TEST(TextCallout, TextBoxEstimateTable)
{
    // Empty text is as wide as one character, 44.64 by 24.3, hanging below the end point. Thirty
    // characters give 334.8 on one row. Text with one blank line between two words measures two
    // rows, 48.6. A 7.9 high box falls back to the estimate, but an 8 by 8 box is taken as drawn.
    const struct {
        QString text;
        Point start, end;
        Rect box;
    } cases[] = {
        {"", {0, 0}, {0, 0}, {0, -24.3, 44.64, 24.3}},
        {QString(30, QLatin1Char('x')), {0, 0}, {0, 0}, {0, -24.3, 334.8, 24.3}},
        {"one\n\ntwo", {0, 0}, {0, 0}, {0, -48.6, 44.64, 48.6}},
        {"a", {0, 0}, {100, 7.9}, {100, 7.9 - 24.3, 44.64, 24.3}},
        {"a", {0, 0}, {8, 8}, {0, 0, 8, 8}},
    };
    for (const auto &c : cases) {
        const Rect box = AnnotationHitTest::textRect(textNote(c.text, true, c.start, c.end));
        EXPECT_NEAR(box.minX(), c.box.minX(), 1e-9) << c.text.toStdString();
        EXPECT_NEAR(box.minY(), c.box.minY(), 1e-9) << c.text.toStdString();
        EXPECT_NEAR(box.width(), c.box.width(), 1e-9) << c.text.toStdString();
        EXPECT_NEAR(box.height(), c.box.height(), 1e-9) << c.text.toStdString();
    }
}

TEST(TextCallout, FitEmptyGivesEmptySizeAndDefaultTail)
{
    // The stale box is replaced by the empty size.
    Annotation note = textNote("", true, {10, 50}, {90, 20});
    TextCallout::fit(note);
    EXPECT_NEAR(note.end.x - note.start.x, 53.8, 1e-9);
    EXPECT_NEAR(note.end.y - note.start.y, 34.38, 1e-9);
    EXPECT_EQ(note.start.x, 10);
    EXPECT_EQ(note.end.y, 50); // the top-left corner stays
    ASSERT_TRUE(note.control.has_value());
    EXPECT_EQ(*note.control, TextCallout::defaultTail(TextCallout::textRect(note), 18));

    // A tail that is already set survives fit.
    Annotation kept = textNote("hi", true, {10, 50}, {90, 20});
    kept.control = Point(-100, -100);
    TextCallout::fit(kept);
    EXPECT_EQ(kept.control, Point(-100, -100));

    Annotation other{.kind = AnnotationKind::rectangle, .start = {1, 2}, .end = {3, 4}};
    const Annotation before = other;
    TextCallout::fit(other);
    EXPECT_EQ(other, before);
}

TEST(TextCallout, FitWrapsAtFourFontSizesAndIsIdempotent)
{
    // More than three rows of 18 means the sentence wrapped.
    for (bool bubble : {true, false}) {
        const auto placed = TextCallout::placeEmpty({100, 300}, 18);
        Annotation note = textNote(sentence, bubble, placed.start, placed.end);
        TextCallout::fit(note);
        const double width = note.end.x - note.start.x;
        EXPECT_LE(width, bubble ? 92 : 80);
        EXPECT_GT(note.end.y - note.start.y, 3 * 18); // wrapped onto several lines
        EXPECT_EQ(note.end.y, 300);

        // Fitting a fitted box, again and again, changes nothing.
        for (int i = 0; i < 3; ++i) {
            const Annotation fitted = note;
            TextCallout::fit(note);
            EXPECT_EQ(note, fitted) << "bubble " << bubble << " round " << i;
        }
    }
}

TEST(TextCallout, RefitHeightKeepsWidthAndTop)
{
    // Only the bottom moves. Narrowing the box to 120 wraps the text into more rows, so the box
    // gets taller.
    Annotation note = textNote(sentence, true, {0, 0}, {300, 200});
    TextCallout::refitHeight(note);
    EXPECT_EQ(note.start.x, 0);
    EXPECT_EQ(note.end.x, 300);
    EXPECT_EQ(note.end.y, 200);
    const double wide = note.end.y - note.start.y;
    note.end.x = 120;
    TextCallout::refitHeight(note);
    EXPECT_GT(note.end.y - note.start.y, wide);
}

TEST(TextCallout, ContrastingFillTable)
{
    const struct {
        QColor color;
        QColor fill;
    } cases[] = {
        {Qt::yellow, Qt::black},
        {Qt::red, Qt::white},
        {QColor::fromRgbF(0.6, 0.6, 0.6), Qt::white},
        {QColor::fromRgbF(0.65, 0.65, 0.65), Qt::black},
    };
    // The switch from white to black fill lies between greys 0.6 and 0.65.
    for (const auto &c : cases)
        EXPECT_EQ(TextCallout::contrastingFill(c.color), c.fill) << c.color.name().toStdString();
}

TEST(TextCallout, BubbleTailSides)
{
    const Rect box(0, 0, 100, 40);
    // A tail point up to 2 below the bottom edge adds no path elements, while 2.01 below does.
    const double plain = TextCallout::shapePath(box, {50, 20}, 18).elementCount();
    EXPECT_EQ(TextCallout::shapePath(box, {50, -2}, 18).elementCount(), plain);
    EXPECT_GT(TextCallout::shapePath(box, {50, -2.01}, 18).elementCount(), plain);

    // Far to the lower left, with below equal to left: the tail leaves from the bottom, its
    // foot clamped clear of the corner.
    const QPainterPath path = TextCallout::shapePath(box, {-30, -30}, 18);
    // With font 18 and box height 40, corner = min(max(6, 5.04), 11.2) = 6 and base = min(max(10,
    // 11.16), max(8, 16.8)) = 11.16. The foot's centre is therefore at x 11.58.
    const double corner = std::min(std::max(6.0, 0.28 * 18), 0.28 * 40);
    const double base = std::min(std::max(10.0, 0.62 * 18), std::max(8.0, 0.42 * 40));
    const QPainterPath::Element first = path.elementAt(path.elementCount() - 4);
    EXPECT_NEAR(first.x, corner, 1e-9);
    EXPECT_NEAR(first.y, 0, 1e-9);
    // Points just under the foot's centre, and halfway to the tip at (−9.21, −15), both lie inside
    // the tail.
    EXPECT_TRUE(path.contains(QPointF(corner + base / 2, -1)));
    EXPECT_TRUE(path.contains(QPointF((corner + base / 2 - 30) / 2, -15)));
}
