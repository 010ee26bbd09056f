#include "Capture/PageSamples.h"
#include "StripePage.h"
#include "support/Speckles.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::speckles;
using vintrel::testing::StripePage;

namespace {

// Rows [top, top + rows) of a tall picture, as one page.
PageSamples page(const QImage &tall, int top, int rows)
{
    return PageSamples(Image::fromQImage(tall.copy(0, top, tall.width(), rows)));
}

} // namespace

TEST(PageSamplesTest, FindsTheRowsTwoPagesShare)
{
    // Speckles above and below a blank band 120 rows high.
    QImage banded = speckles(300, 900);
    QPainter(&banded).fillRect(0, 300, 300, 120, Qt::white);
    // Periodic stripes: every shift by a multiple of 20 rows matches equally well.
    QImage periodic(200, 600, QImage::Format_ARGB32_Premultiplied);
    periodic.fill(Qt::white);
    for (int y = 0; y < 600; y += 20)
        QPainter(&periodic).fillRect(10, y, 150, 6, Qt::darkGreen);

    struct Case {
        const char *name;
        QImage tall;
        int rows;
        int shift;
        std::optional<int> expectedShift;
        int overlap;
    };
    const Case cases[] = {
        // Between two of the 41 candidates that a sparse search would try.
        {"two 1000-row pages sharing 350", speckles(64, 1650), 1000, 650, {}, 350},
        {"a one-row step", speckles(640, 400), 300, 1, {}, 299},
        {"a step of all but a few rows", speckles(640, 400), 300, 294, {}, 6},
        {"a plain left margin and numbered stripes", StripePage::draw(400, 40), 300, 37, {}, 263},
        {"a blank band inside the shared rows", banded, 400, 150, {}, 250},
        {"repeating rows settle on the expected shift", periodic, 300, 50, 50, 250},
        {"tiny pages are never compared", speckles(64, 20), 8, 2, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PageSamples previous = page(c.tall, 0, c.rows);
        const PageSamples next = page(c.tall, c.shift, c.rows);
        EXPECT_EQ(previous.overlapWith(next, c.expectedShift), c.overlap);
    }
}

TEST(PageSamplesTest, AnswersNoOverlapWhenNothingJoins)
{
    const QImage tall = speckles(320, 2000);
    // Rows that never meet: the best shift still differs far beyond the tolerance.
    EXPECT_EQ(page(tall, 0, 300).overlapWith(page(tall, 900, 300)), 0);
    const QImage stripes = StripePage::draw(320, 80);
    EXPECT_EQ(page(stripes, 0, 300).overlapWith(page(stripes, 900, 300)), 0);
    // Pages of different sizes.
    EXPECT_EQ(page(tall, 0, 300).overlapWith(page(tall, 20, 301)), 0);
    // A page made only of blank rows has nothing to decide by.
    QImage white(320, 400, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    EXPECT_EQ(page(white, 0, 300).overlapWith(page(white, 50, 300)), 0);
}

TEST(PageSamplesTest, ToleratesAFixedHeaderOverTheSharedRows)
{
    // A header the page keeps at its top while the rest scrolls under it: 20 rows of the 140
    // that the pages share differ.
    const QImage tall = speckles(480, 900);
    const QImage header = speckles(480, 20, 99);
    auto withHeader = [&](int top) {
        QImage shown = tall.copy(0, top, 480, 400);
        QPainter(&shown).drawImage(0, 0, header);
        return PageSamples(Image::fromQImage(shown));
    };
    EXPECT_EQ(withHeader(0).overlapWith(withHeader(260)), 140);
}

TEST(PageSamplesTest, SamePageAllowsACaretButNotAMove)
{
    const QImage stripes = StripePage::draw(400, 30);
    const QImage shown = stripes.copy(0, 0, 400, 300);
    QImage caret = shown;
    QPainter(&caret).fillRect(200, 120, 2, 18, Qt::black);
    QImage renumbered = shown;
    // Only the cells of one stripe change; the margin and every other row stay.
    QPainter(&renumbered).fillRect(StripePage::marginPoints, 28, 400, 16, QColor(30, 40, 200));

    struct Case {
        const char *name;
        QImage other;
        bool same;
    };
    const Case cases[] = {
        {"the same pixels", shown, true},
        {"a blinking caret", caret, true},
        // Every page agrees in its left column: only the whole width tells these apart.
        {"moved by one row", stripes.copy(0, 1, 400, 300), false},
        {"one stripe changed", renumbered, false},
        {"another size", stripes.copy(0, 0, 400, 299), false},
    };
    const PageSamples samples{Image::fromQImage(shown)};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(samples.showsSameAs(PageSamples(Image::fromQImage(c.other))), c.same);
    }
}
