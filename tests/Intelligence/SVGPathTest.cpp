#include "Intelligence/Model/SVGPath.h"
#include "Intelligence/Model/QwenMark.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vintrel;

namespace {

// A path as text, one element per item ("M x y", "L x y", "C x y", "c x y" for curve data),
// rounded to three decimals, so expectations read like the path data.
QString describe(const QPainterPath &path)
{
    QStringList items;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const char *kind = e.type == QPainterPath::MoveToElement    ? "M"
                           : e.type == QPainterPath::LineToElement  ? "L"
                           : e.type == QPainterPath::CurveToElement ? "C"
                                                                    : "c";
        const auto number = [](double v) {
            const double rounded = std::round(v * 1000) / 1000;
            return QString::number(rounded == 0 ? 0 : rounded);
        };
        items << QStringLiteral("%1 %2 %3").arg(kind, number(e.x), number(e.y));
    }
    return items.join(QStringLiteral(", "));
}

// Where each cubic piece of a path ends.
QList<QPointF> curveEnds(const QPainterPath &path)
{
    QList<QPointF> ends;
    for (int i = 0; i + 2 < path.elementCount(); ++i) {
        if (path.elementAt(i).type == QPainterPath::CurveToElement)
            ends << QPointF(path.elementAt(i + 2).x, path.elementAt(i + 2).y);
    }
    return ends;
}

bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

} // namespace

TEST(SVGPathTest, CommandsAndNumbersParseAsPathData)
{
    const struct {
        const char *data;
        const char *expected;
    } cases[] = {
        // Pairs after a move draw lines; the close returns to the start.
        {"M0 0 10 0 10 10z", "M 0 0, L 10 0, L 10 10, L 0 0"},
        {"m1 1 l2 0", "M 1 1, L 3 1"},
        {"M0 0H5v5h-5z", "M 0 0, L 5 0, L 5 5, L 0 5, L 0 0"},
        // The second relative curve is relative to the end of the first.
        {"M0 0c1 0 2 1 3 1 1 0 2-1 3-1", "M 0 0, C 1 0, c 2 1, c 3 1, C 4 1, c 5 0, c 6 0"},
        {"10 20 30 40", "M 10 20, L 30 40"},
        // A zero radius is a line; an arc to the current point adds nothing.
        {"M0 0A0 5 0 0 1 10 0", "M 0 0, L 10 0"},
        {"M3 3A5 5 0 0 1 3 3L4 4", "M 3 3, L 4 4"},
        // An unsupported command ends the path; nothing after it is read.
        {"M1 2Q3 4 5 6L7 8", "M 1 2"},
        // Number scanning.
        {"M.5-.5e1", "M 0.5 -5"},
        {"M0.5.5", "M 0.5 0.5"},
        {"M1-2", "M 1 -2"},
        {"M1e 2L3 3", "M 1 0"},
        {"M+2,+3", "M 2 3"},
        // Input the parser cannot advance through ends it.
        {"M0 0#1 1L5 5", "M 0 0"},
        {"M0 0L1 1z 5 5 L9 9", "M 0 0, L 1 1, L 0 0"},
        {"M0 0L", "M 0 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        EXPECT_EQ(describe(SVGPath::parse(QString::fromLatin1(c.data))), c.expected);
    }
}

TEST(SVGPathTest, ArcsBecomeQuarterTurnCurvesOnTheRightSide)
{
    const struct {
        const char *data;
        QPointF middle;
    } cases[] = {
        {"M0 0A5 5 0 0 1 10 0", {5, -5}},
        {"M0 0A5 5 0 0 0 10 0", {5, 5}},
        // Radii too small to reach the end are enlarged to 5.
        {"M0 0A1 1 0 0 1 10 0", {5, -5}},
        // Flags and the end's x written together: large 0, sweep 1, x 10.
        {"M0 0a5 5 0 0110 0", {5, -5}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.data);
        const QList<QPointF> ends = curveEnds(SVGPath::parse(QString::fromLatin1(c.data)));
        ASSERT_EQ(ends.size(), 2);
        EXPECT_TRUE(near(ends[0], c.middle)) << ends[0].x() << "," << ends[0].y();
        EXPECT_TRUE(near(ends[1], {10, 0})) << ends[1].x() << "," << ends[1].y();
    }
    // A full turn in two halves has four pieces, and a large arc takes the long way round.
    EXPECT_EQ(curveEnds(SVGPath::parse("M0 0A5 5 0 1 1 10 0A5 5 0 1 1 0 0")).size(), 4);
    EXPECT_EQ(curveEnds(SVGPath::parse("M0 0A10 10 0 1 1 10 0")).size(), 4);
}

TEST(SVGPathTest, GlyphDataParsesWholeAndFillsItsSquareEvenOdd)
{
    const QPainterPath glyph = QwenMark::path(QRectF(0, 0, 48, 48));
    int subpaths = 0;
    for (int i = 0; i < glyph.elementCount(); ++i)
        subpaths += glyph.elementAt(i).type == QPainterPath::MoveToElement;
    EXPECT_EQ(subpaths, 4);
    EXPECT_EQ(glyph.fillRule(), Qt::OddEvenFill);
    const QRectF bounds = glyph.boundingRect();
    EXPECT_GE(bounds.left(), 0);
    EXPECT_LE(bounds.right(), 48);

    // The ring is filled, the hole between ring and diamond is not, the diamond is.
    EXPECT_TRUE(glyph.contains(QPointF(24, 8)));
    EXPECT_FALSE(glyph.contains(QPointF(24, 15)));
    EXPECT_TRUE(glyph.contains(QPointF(24, 24)));
}
