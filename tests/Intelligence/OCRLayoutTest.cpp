/*
 * Tests OCRService's layout of recognised hits. structuredText turns hits into text with lines,
 * column gaps, indents and blank lines between paragraphs, and readingOrder sorts hits top first.
 * Box y values grow upwards, so the hit with the larger y is read first. Each case pins one
 * threshold exactly at its boundary and just past it.
 */
#include "Intelligence/Recognition/OCRService.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vintrel;

namespace {

OCRHit hit(const QString &text, double x, double y, double width, double height)
{
    return {text, Rect(x, y, width, height)};
}

// A hit of `height` whose middle is at `midY`.
OCRHit centred(const QString &text, double x, double midY, double width, double height)
{
    // Moves the box down by half its height so its middle sits at midY, because line grouping
    // compares the middles of hits.
    return hit(text, x, midY - height / 2, width, height);
}

} // namespace

TEST(OCRLayout, WorkedExampleKeepsColumnsIndentsAndParagraphs)
{
    const std::vector<OCRHit> hits = {
        hit("Total:", 20, 150, 60, 20),
        hit("42", 120, 152, 20, 18),
        hit("Notes", 40, 120, 50, 20),
        hit("Done", 20, 60, 40, 20),
    };
    // Every hit here is 10 points per character wide. "42" starts 40 points after "Total:" ends at
    // 80, which gives four spaces. "Notes" starts 20 points right of the margin at 20, which gives
    // two spaces. Notes ends at 120 and Done's top is at 80, a gap of 40, more than 0.7 of the
    // height 20, so a blank line comes before "Done".
    EXPECT_EQ(OCRService::structuredText(hits), "Total:    42\n  Notes\n\nDone");
}

TEST(OCRLayout, EdgeCases)
{
    const struct {
        // Names the case in SCOPED_TRACE, so a failing expectation says which case broke.
        const char *name;
        std::vector<OCRHit> hits;
        QString expected;
    } cases[] = {
        {"nothing", {}, ""},
        {"one hit, away from the origin", {hit(" x y ", 50, 50, 50, 10)}, " x y "},
        {"midpoints exactly 0.55 of the taller apart share a line",
         {centred("aaa", 0, 100, 30, 20), centred("bbb", 40, 111, 30, 20)},
         "aaa bbb"},
        {"a little more apart, two lines",
         {centred("aaa", 0, 100, 30, 20), centred("bbb", 40, 111.5, 30, 20)},
         "    bbb\naaa"},
        {"a hit in two bands joins the line made first",
         {centred("aa", 0, 100, 20, 20), centred("bb", 100, 88, 20, 20),
          centred("cc", 50, 86, 20, 30)},
         "aa   cc\n          bb"},
        {"only the anchor's band counts",
         {centred("a", 0, 100, 5, 40), centred("b", 10, 95, 5, 2), centred("c", 20, 80, 5, 2)},
         "a b c"},
        {"indent of 1.5 widths rounds up to two spaces",
         {centred("aaaa", 0, 100, 40, 20), centred("bbbb", 15, 70, 40, 20)},
         "aaaa\n  bbbb"},
        {"indent of 1.4 widths writes none",
         {centred("aaaa", 0, 100, 40, 20), centred("bbbb", 14, 70, 40, 20)},
         "aaaa\nbbbb"},
        {"indents stop at 24",
         {centred("a", 0, 100, 10, 20), centred("b", 400, 70, 10, 20)},
         "a\n" + QString(24, u' ') + "b"},
        {"overlapping neighbours get one space, far ones twelve",
         {centred("ab", 0, 100, 20, 20), centred("cd", 15, 100, 20, 20),
          centred("ef", 335, 100, 20, 20)},
         "ab cd" + QString(12, u' ') + "ef"},
        {"character width never below 3",
         {centred("ab", 0, 100, 2, 20), centred("cd", 6, 70, 2, 20)},
         "ab\n  cd"},
        {"height never below 1 for paragraphs",
         {hit("a", 0, 10, 3, 0.5), hit("b", 0, 8.9, 3, 0.5)},
         "a\nb"},
        {"a gap of exactly 0.7 heights is one line break",
         {hit("a", 0, 100, 10, 20), hit("b", 0, 66, 10, 20)},
         "a\nb"},
        {"a wider gap leaves an empty line",
         {hit("a", 0, 100, 10, 20), hit("b", 0, 65.9, 10, 20)},
         "a\n\nb"},
        {"an empty text counts for the margin but not for the width",
         {centred("", 0, 100, 100, 20), centred("abcd", 40, 100, 40, 20)},
         " abcd"},
        {"no text at all still lays out",
         {centred("", 0, 100, 10, 20), centred("", 30, 100, 10, 20)},
         QString(7, u' ')},
        {"median width is the upper middle",
         {centred("a", 0, 100, 4, 20), centred("b", 100, 100, 6, 20), centred("c", 200, 100, 8, 20),
          centred("d", 300, 100, 20, 20), centred("", 60, 70, 10, 20)},
         "a" + QString(12, u' ') + "b" + QString(12, u' ') + "c" + QString(12, u' ') + "d\n" +
             QString(8, u' ')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's hits are passed in as listed, so the layout must not depend on their input
        // order.
        EXPECT_EQ(OCRService::structuredText(c.hits), c.expected);
    }
}

// "right" has its middle at 100 and "left" at 90, ten apart, so they share a band and x decides:
// left first. At 89.5 they are in different bands and the higher hit, "right", comes first.
TEST(OCRLayout, ReadingOrderUsesTenPointBands)
{
    const OCRHit right = centred("right", 50, 100, 10, 10);
    const std::vector<OCRHit> tenApart = {right, centred("left", 0, 90, 10, 10)};
    EXPECT_EQ(OCRService::readingOrder(tenApart).front().text, "left");
    const std::vector<OCRHit> further = {centred("left", 0, 89.5, 10, 10), right};
    EXPECT_EQ(OCRService::readingOrder(further).front().text, "right");
}

TEST(OCRLayout, ReadingOrderIsAPermutationWhateverTheRuleSays)
{
    // Sorts the texts, so two hit lists compare equal when they hold the same hits in any order.
    const auto texts = [](const std::vector<OCRHit> &hits) {
        QStringList list;
        for (const OCRHit &h : hits)
            list.append(h.text);
        list.sort();
        return list;
    };
    // The rule is not transitive across bands: 0 and 8 share one, 8 and 16 share one, 0 and
    // 16 do not.
    const std::vector<OCRHit> chain = {centred("a", 20, 0, 5, 5), centred("b", 10, 8, 5, 5),
                                       centred("c", 0, 16, 5, 5)};
    // Whatever order the non-transitive rule yields, no hit may be lost or duplicated.
    EXPECT_EQ(texts(OCRService::readingOrder(chain)), texts(chain));

    // A fixed seed gives the same 2000 hits on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    std::vector<OCRHit> many;
    for (int i = 0; i < 2000; ++i) {
        many.push_back(
            centred(QString::number(i), random.bounded(400), random.bounded(60), 10, 10));
    }
    const std::vector<OCRHit> ordered = OCRService::readingOrder(many);
    EXPECT_EQ(texts(ordered), texts(many));
    // Sorting the already sorted output again must still return every hit.
    EXPECT_EQ(OCRService::readingOrder(ordered).size(), many.size());
}
