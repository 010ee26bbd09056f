// The glyphs of the annotation editor: its tools, the style pickers and the window commands.

#include "Design/Tokens/PeltoSymbolGlyphs.h"

#include <QTransform>

#include <cmath>
#include <vector>

namespace vintrel::symbolGlyphs {

namespace {

// Centre of the 24 by 24 grid every glyph is drawn on. The mirror QTransform(-1, 0, 0, 1, 24, 0)
// used below maps each x to 24 - x, which flips a glyph about the vertical line through this
// centre.
const QPointF mid(12, 12);

// Joins the three points into one closed subpath, so the triangle is added as solid area rather
// than as an outline.
QPainterPath filledTriangle(QPointF a, QPointF b, QPointF c)
{
    QPainterPath t;
    t.moveTo(a);
    t.lineTo(b);
    t.lineTo(c);
    t.closeSubpath();
    return t;
}

// An arrowhead at `tip` pointing along the direction (dx, dy), as two strokes.
QPainterPath chevronHead(QPointF tip, QPointF direction, qreal size = 5)
{
    // Dividing by the length means only the direction counts, so (1, 0) and (5, 0) give the same
    // head. n is d turned a quarter turn. The two arms end `size` back along d and `size` to
    // either side of it: for tip (20, 12), direction (1, 0) and size 5.5 the polyline runs (14.5,
    // 17.5), (20, 12), (14.5, 6.5).
    const qreal length = std::hypot(direction.x(), direction.y());
    const QPointF d = direction / length;
    const QPointF n(-d.y(), d.x());
    return stroked(polyline({tip - d * size + n * size, tip, tip - d * size - n * size}));
}

QPainterPath uturn(bool backward)
{
    // A hook from the right going up and back left, ending in a head.
    QPainterPath hook;
    hook.moveTo(18.5, 19);
    hook.lineTo(18.5, 12);
    hook.cubicTo(18.5, 8.5, 16, 7, 12.5, 7);
    hook.lineTo(5.5, 7);
    QPainterPath path = stroked(hook);
    path.addPath(chevronHead({5.5, 7}, {-1, 0}, 4));
    // Forward is the backward hook mirrored about x = 12. The stem at x = 18.5 moves to 5.5, and
    // the head's tip at 5.5 moves to 18.5.
    if (!backward)
        path = QTransform(-1, 0, 0, 1, 24, 0).map(path);
    // simplified() merges the overlapping hook stroke and chevron into one outline, so no inner
    // edges are left where they meet.
    return path.simplified();
}

QPainterPath turnArrow(bool right)
{
    QPainterPath bend;
    bend.moveTo(5, 20);
    bend.lineTo(5, 13);
    bend.cubicTo(5, 9.5, 7.5, 8, 11, 8);
    bend.lineTo(19, 8);
    QPainterPath path = stroked(bend);
    // The head's tip sits at the end of the bend's straight run, (19, 8), and points along it.
    path.addPath(chevronHead({19, 8}, {1, 0}, 4.5));
    if (!right)
        path = QTransform(-1, 0, 0, 1, 24, 0).map(path);
    return path.simplified();
}

QPainterPath documents(qreal offset)
{
    // The front sheet's top is at 10.5 - offset, so a larger offset raises it toward the back
    // sheet. The table only asks for offset 0, which gives a sheet from y = 10.5 down to 24.
    QPainterPath path = stroked(rounded(QRectF(8, 7.5 - offset + 3, 11, 13.5), 2));
    // The back sheet is only its left edge and its top, with a cut corner. It stays left of x = 8
    // and above y = 10.5, so none of it crosses the front sheet.
    QPainterPath back = stroked(polyline({{5, 17}, {5, 5.5}, {6.5, 4}, {15, 4}}));
    path.addPath(back);
    return path.simplified();
}

QPainterPath highlighter()
{
    QPainterPath body;
    body.moveTo(14.5, 3.5);
    body.lineTo(20.5, 9.5);
    body.lineTo(12, 18);
    body.lineTo(6, 12);
    body.closeSubpath();
    QPainterPath path = stroked(body);
    // The solid triangle on the body's lower edge, from (6, 12) to (12, 18), is the tip. The rule
    // at y = 21.5 below it is a separate stroke of width 1.6.
    path.addPath(filledTriangle({6, 12}, {12, 18}, {4, 20}));
    path.addPath(stroked(polyline({{3, 21.5}, {21, 21.5}}), 1.6));
    return path.simplified();
}

QPainterPath dropHalf()
{
    QPainterPath drop;
    drop.moveTo(12, 2.8);
    drop.cubicTo(15, 7.5, 19, 11, 19, 15);
    drop.cubicTo(19, 19, 15.9, 21.5, 12, 21.5);
    drop.cubicTo(8.1, 21.5, 5, 19, 5, 15);
    drop.cubicTo(5, 11, 9, 7.5, 12, 2.8);
    QPainterPath path = stroked(drop);
    QPainterPath lower;
    // Only the part of the drop below y = 14 is added as area, so the drop is solid below that
    // line and only outlined above it.
    lower.addRect(QRectF(0, 14, 24, 10));
    path.addPath(drop.intersected(lower));
    return path.simplified();
}

QPainterPath halfDisc(bool leftFilled)
{
    QPainterPath path = stroked(ellipse(mid, 9.5, 9.5));
    QPainterPath side;
    // The half-plane rectangle decides which half of the disc is added solid inside the ring: x
    // below 12 when leftFilled, x above 12 otherwise.
    side.addRect(leftFilled ? QRectF(0, 0, 12, 24) : QRectF(12, 0, 12, 24));
    path.addPath(ellipse(mid, 9.5, 9.5).intersected(side));
    return path.simplified();
}

QPainterPath magnifier(bool plus)
{
    QPainterPath path = stroked(ellipse({10, 10}, 6.5, 6.5));
    path.addPath(stroked(polyline({{15, 15}, {20.5, 20.5}}), 2.6));
    // The plus is centred on the lens at (10, 10), and each arm reaches 3 units from it.
    if (plus) {
        path.addPath(stroked(polyline({{10, 7}, {10, 13}}), 1.8));
        path.addPath(stroked(polyline({{7, 10}, {13, 10}}), 1.8));
    }
    return path.simplified();
}

QPainterPath ruler()
{
    QPainterPath body;
    body.moveTo(2.5, 15.5);
    body.lineTo(15.5, 2.5);
    body.lineTo(21.5, 8.5);
    body.lineTo(8.5, 21.5);
    body.closeSubpath();
    QPainterPath path = stroked(body, 1.8);
    // Four ticks run along the edge from (2.5, 15.5) toward (15.5, 2.5), stepping 2.6 on each
    // axis; the first starts at (5.1, 12.9). 0.707 is about 1/√2, so each tick runs at right
    // angles to that edge, into the ruler, and keeps its stated length. Odd ticks are short (2.2)
    // and even ticks are long (3.5).
    for (int i = 1; i <= 4; ++i) {
        const QPointF on(2.5 + i * 2.6, 15.5 - i * 2.6);
        const qreal length = i % 2 == 0 ? 3.5 : 2.2;
        path.addPath(stroked(polyline({on, on + QPointF(length * 0.707, length * 0.707)}), 1.4));
    }
    return path.simplified();
}

QPainterPath photoAngled()
{
    QPainterPath back = stroked(polyline({{6.5, 5}, {18.5, 3}, {20.5, 14}}), 1.6);
    QPainterPath path = stroked(rounded(QRectF(3, 8, 15, 12), 2));
    path.addPath(back);
    // The triangle and the small disc are added as solid area inside the front frame, not as
    // outlines.
    path.addPath(filledTriangle({5.5, 18}, {10, 12.5}, {13.5, 18}));
    path.addPath(ellipse({14.3, 11.8}, 1.4, 1.4));
    return path.simplified();
}

QPainterPath cropGlyph()
{
    // Two L-shaped strokes cross each other. Each is the other turned half a turn about (12, 12).
    QPainterPath path = stroked(polyline({{6.5, 2.5}, {6.5, 17.5}, {21.5, 17.5}}));
    path.addPath(stroked(polyline({{2.5, 6.5}, {17.5, 6.5}, {17.5, 21.5}})));
    return path.simplified();
}

QPainterPath dots()
{
    // The three dots, at x = 5, 12 and 19 with radius 1.9, never overlap, and the path is returned
    // without simplified().
    QPainterPath path;
    for (const qreal x : {5.0, 12.0, 19.0})
        path.addPath(ellipse({x, 12}, 1.9, 1.9));
    return path;
}

QPainterPath folder()
{
    QPainterPath outline;
    outline.moveTo(2.5, 7);
    outline.lineTo(2.5, 18);
    outline.cubicTo(2.5, 19.2, 3.3, 20, 4.5, 20);
    outline.lineTo(19.5, 20);
    outline.cubicTo(20.7, 20, 21.5, 19.2, 21.5, 18);
    outline.lineTo(21.5, 9.5);
    outline.cubicTo(21.5, 8.3, 20.7, 7.5, 19.5, 7.5);
    outline.lineTo(11.5, 7.5);
    outline.lineTo(9.5, 5);
    outline.lineTo(4.5, 5);
    outline.cubicTo(3.3, 5, 2.5, 5.8, 2.5, 7);
    QPainterPath path = stroked(outline);
    // The full-width line at y = 10.5 separates the strip holding the tab from the rest of the
    // folder.
    path.addPath(stroked(polyline({{2.5, 10.5}, {21.5, 10.5}}), 1.6));
    return path.simplified();
}

QPainterPath pushPin()
{
    QPainterPath head;
    head.moveTo(8, 3.5);
    head.lineTo(16, 3.5);
    head.lineTo(14.5, 5.5);
    head.lineTo(14.5, 10);
    head.lineTo(18, 13.5);
    head.lineTo(6, 13.5);
    head.lineTo(9.5, 10);
    head.lineTo(9.5, 5.5);
    head.closeSubpath();
    QPainterPath path = stroked(head, 1.8);
    // The needle drops from the middle of the head's bottom edge at y = 13.5 down to y = 21.
    path.addPath(stroked(polyline({{12, 13.5}, {12, 21}}), 1.8));
    return path.simplified();
}

QPainterPath xmarkDisc()
{
    QPainterPath cross = stroked(polyline({{8.5, 8.5}, {15.5, 15.5}}), 2.2);
    cross.addPath(stroked(polyline({{15.5, 8.5}, {8.5, 15.5}}), 2.2));
    // The cross is subtracted from a solid disc, so it shows as a gap in the fill. Its two strokes
    // are first merged by simplified() into one shape to cut.
    return ellipse(mid, 10.5, 10.5).subtracted(cross.simplified());
}

QPainterPath lineWeights()
{
    // Three rules of rising weight from top to bottom: 1.2, 2.2 and 3.4.
    QPainterPath path = stroked(polyline({{4, 6}, {20, 6}}), 1.2);
    path.addPath(stroked(polyline({{4, 11.5}, {20, 11.5}}), 2.2));
    path.addPath(stroked(polyline({{4, 17.5}, {20, 17.5}}), 3.4));
    return path.simplified();
}

QPainterPath circleBadgePlus()
{
    QPainterPath path = stroked(ellipse({10.5, 13}, 7.5, 7.5));
    QPainterPath room = ellipse({18, 6}, 5.5, 5.5);
    // A disc of radius 5.5 around (18, 6) is cut out of the ring. The plus arms, 3.2 long from
    // that same centre, then sit in the gap with clear space around them.
    path = path.subtracted(room);
    path.addPath(stroked(polyline({{18, 2.8}, {18, 9.2}}), 1.8));
    path.addPath(stroked(polyline({{14.8, 6}, {21.2, 6}}), 1.8));
    return path.simplified();
}

QPainterPath scribbleVariable(bool filled)
{
    QPainterPath wave;
    wave.moveTo(3, 16);
    wave.cubicTo(6, 5, 9.5, 5, 10, 10);
    wave.cubicTo(10.5, 15, 12, 19, 15, 13);
    wave.cubicTo(17, 9, 19, 9, 21, 12);
    // The filled form differs only in the wave's width, 2.8 instead of 2; the baseline rule stays
    // at 1.4.
    QPainterPath path = stroked(wave, filled ? 2.8 : 2);
    path.addPath(stroked(polyline({{3.5, 20.5}, {20.5, 20.5}}), 1.4));
    return path.simplified();
}

QPainterPath pencilScribble()
{
    QPainterPath pencil;
    pencil.moveTo(15, 3.5);
    pencil.lineTo(20.5, 9);
    pencil.lineTo(11, 18.5);
    pencil.lineTo(5.5, 18.5);
    pencil.lineTo(5.5, 13);
    pencil.closeSubpath();
    // The pencil's point is the square corner at (5.5, 18.5). The squiggle starts just below and
    // to the left of it.
    QPainterPath path = stroked(pencil, 1.8);
    QPainterPath squiggle;
    squiggle.moveTo(3, 21.5);
    squiggle.cubicTo(6, 19.5, 7, 22.5, 10, 21);
    path.addPath(stroked(squiggle, 1.4));
    return path.simplified();
}

QPainterPath squaresOnSquare()
{
    QPainterPath path = stroked(rounded(QRectF(8, 8, 13, 13), 2.5));
    path.addPath(stroked(polyline({{16, 4.5}, {5.5, 4.5}, {4, 6}, {4, 16}})));
    // The plus is centred on the front square at (14.5, 14.5), with arms 3.5 long each way. The
    // back square is only the partial outline above and to its left.
    path.addPath(stroked(polyline({{14.5, 11}, {14.5, 18}}), 1.8));
    path.addPath(stroked(polyline({{11, 14.5}, {18, 14.5}}), 1.8));
    return path.simplified();
}

QPainterPath trash()
{
    QPainterPath can;
    can.moveTo(6, 7);
    can.lineTo(7, 20);
    can.lineTo(17, 20);
    can.lineTo(18, 7);
    // The can is an open three-sided stroke whose top, at y = 7, is closed by the separate lid
    // line at y = 6.5. The handle rises from that line.
    QPainterPath path = stroked(can);
    path.addPath(stroked(polyline({{3.5, 6.5}, {20.5, 6.5}})));
    path.addPath(stroked(polyline({{9.5, 6.5}, {9.5, 3.5}, {14.5, 3.5}, {14.5, 6.5}}), 1.8));
    path.addPath(stroked(polyline({{10, 10}, {10, 16.5}}), 1.5));
    path.addPath(stroked(polyline({{14, 10}, {14, 16.5}}), 1.5));
    return path.simplified();
}

QPainterPath wand()
{
    QPainterPath path = stroked(polyline({{3.5, 20.5}, {14.5, 9.5}}), 2.4);
    // Each of the four curves joins two neighbouring points lying r from c, with its control point
    // at c itself. That pulls every side inward into a four-pointed star whose tips lie r above,
    // right of, below and left of c.
    auto star = [](QPointF c, qreal r) {
        QPainterPath s;
        s.moveTo(c.x(), c.y() - r);
        s.quadTo(c.x(), c.y(), c.x() + r, c.y());
        s.quadTo(c.x(), c.y(), c.x(), c.y() + r);
        s.quadTo(c.x(), c.y(), c.x() - r, c.y());
        s.quadTo(c.x(), c.y(), c.x(), c.y() - r);
        return s;
    };
    path.addPath(star({17.5, 6.5}, 4));
    path.addPath(star({10, 5}, 2.4));
    path.addPath(star({19.5, 14.5}, 2.4));
    return path.simplified();
}

QPainterPath textSize()
{
    // A large A from y = 6 to the baseline at 19, then a smaller, thinner one from 10.5 to the
    // same baseline, each with its own crossbar.
    QPainterPath path = stroked(polyline({{2.5, 19}, {7.5, 6}, {12.5, 19}}));
    path.addPath(stroked(polyline({{4.5, 14.5}, {10.5, 14.5}})));
    path.addPath(stroked(polyline({{14, 19}, {17.5, 10.5}, {21, 19}}), 1.6));
    path.addPath(stroked(polyline({{15.3, 16}, {19.7, 16}}), 1.4));
    return path.simplified();
}

QPainterPath characterTextbox()
{
    QPainterPath path = stroked(rounded(QRectF(2.5, 3.5, 19, 17), 3.5));
    path.addPath(stroked(polyline({{8, 16.5}, {12, 7}, {16, 16.5}}), 1.8));
    path.addPath(stroked(polyline({{9.4, 13.2}, {14.6, 13.2}}), 1.6));
    return path.simplified();
}

QPainterPath arrowShape()
{
    // A solid arrow turning up and to the right.
    QPainterPath shaft;
    shaft.moveTo(4, 20);
    shaft.lineTo(4, 15);
    shaft.cubicTo(4, 11, 6.5, 9.5, 10, 9.5);
    shaft.lineTo(14, 9.5);
    // The shaft stops at x = 14, inside the triangle whose back edge is at x = 13. After
    // simplified(), shaft and head become one solid arrow.
    QPainterPath path = stroked(shaft, 3.2);
    path.addPath(filledTriangle({13, 3.5}, {21, 9.5}, {13, 15.5}));
    return path.simplified();
}

QPainterPath arrowForward()
{
    QPainterPath path = stroked(polyline({{3.5, 12}, {19.5, 12}}));
    // The head's tip at x = 20 lies half a unit past the shaft's end at 19.5.
    path.addPath(chevronHead({20, 12}, {1, 0}, 5.5));
    return path.simplified();
}

QPainterPath arrowsLeftRight()
{
    QPainterPath path = stroked(polyline({{4, 8}, {20, 8}}));
    // Each head's tip sits half a unit beyond its line: to the right for the upper arrow, to the
    // left for the lower one.
    path.addPath(chevronHead({20.5, 8}, {1, 0}, 4));
    path.addPath(stroked(polyline({{4, 16}, {20, 16}})));
    path.addPath(chevronHead({3.5, 16}, {-1, 0}, 4));
    return path.simplified();
}

QPainterPath squareLeftHalf()
{
    QPainterPath path = stroked(rounded(QRectF(4, 4, 16, 16), 3));
    QPainterPath left;
    left.addRect(QRectF(0, 0, 12, 24));
    // The same rounded square, clipped to x below 12, is added as solid area, which fills its left
    // half inside the outline.
    path.addPath(rounded(QRectF(4, 4, 16, 16), 3).intersected(left));
    return path.simplified();
}

QPainterPath roundedTop()
{
    QPainterPath outline;
    outline.moveTo(2.5, 18);
    outline.lineTo(2.5, 11);
    outline.cubicTo(2.5, 7.5, 5, 6, 8.5, 6);
    outline.lineTo(15.5, 6);
    outline.cubicTo(19, 6, 21.5, 7.5, 21.5, 11);
    outline.lineTo(21.5, 18);
    outline.closeSubpath();
    // closeSubpath draws the bottom edge from (21.5, 18) back to (2.5, 18). The outline is
    // returned without simplified().
    return stroked(outline);
}

QPainterPath eraser()
{
    QPainterPath body;
    body.moveTo(13.5, 3.5);
    body.lineTo(21, 11);
    body.lineTo(12, 20);
    body.lineTo(7, 20);
    body.lineTo(3, 16);
    body.closeSubpath();
    QPainterPath path = stroked(body, 1.8);
    path.addPath(stroked(polyline({{8.5, 8.5}, {16, 16}}), 1.8));
    // The line at y = 20 runs from the body's bottom corner at x = 12 out to x = 21, past the
    // body's right side.
    path.addPath(stroked(polyline({{12, 20}, {21, 20}}), 1.6));
    return path.simplified();
}

QPainterPath grid3()
{
    QPainterPath path;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            path.addPath(rounded(QRectF(3.5 + col * 6, 3.5 + row * 6, 5, 5), 1));
    return path;
}

QPainterPath smile()
{
    QPainterPath path = stroked(ellipse(mid, 9.5, 9.5));
    // The eyes are solid ellipses slightly taller (1.7) than they are wide (1.4).
    path.addPath(ellipse({9, 9.8}, 1.4, 1.7));
    path.addPath(ellipse({15, 9.8}, 1.4, 1.7));
    QPainterPath mouth;
    mouth.moveTo(7.5, 14);
    mouth.cubicTo(9, 17.5, 15, 17.5, 16.5, 14);
    path.addPath(stroked(mouth, 1.8));
    return path.simplified();
}

QPainterPath linesDecreasing()
{
    // Each line is 3 units shorter at both ends than the one above it: 18, 12 and 6 long.
    QPainterPath path = stroked(polyline({{3, 7}, {21, 7}}));
    path.addPath(stroked(polyline({{6, 12}, {18, 12}})));
    path.addPath(stroked(polyline({{9, 17}, {15, 17}})));
    return path.simplified();
}

QPainterPath clipboardDoc()
{
    QPainterPath path = stroked(rounded(QRectF(5, 4.5, 14, 17), 2.5));
    // The clip is a solid rounded bar, from y = 2.5 to 6.5, that overlaps the board's top edge at
    // 4.5.
    path.addPath(rounded(QRectF(8.5, 2.5, 7, 4), 1.5));
    path.addPath(stroked(polyline({{8.5, 11}, {15.5, 11}}), 1.6));
    path.addPath(stroked(polyline({{8.5, 15}, {13.5, 15}}), 1.6));
    return path.simplified();
}

QPainterPath textViewfinder()
{
    QPainterPath path;
    // Four corner brackets, each with two arms 5 units long, frame three lines of text; the last
    // line is shorter.
    for (const auto &corner :
         {polyline({{3, 8}, {3, 3}, {8, 3}}), polyline({{16, 3}, {21, 3}, {21, 8}}),
          polyline({{21, 16}, {21, 21}, {16, 21}}), polyline({{8, 21}, {3, 21}, {3, 16}})})
        path.addPath(stroked(corner, 1.8));
    path.addPath(stroked(polyline({{7.5, 9}, {16.5, 9}}), 1.6));
    path.addPath(stroked(polyline({{7.5, 12.5}, {16.5, 12.5}}), 1.6));
    path.addPath(stroked(polyline({{7.5, 16}, {13, 16}}), 1.6));
    return path.simplified();
}

QPainterPath minusBar()
{
    return stroked(polyline({{5, 12}, {19, 12}}), 2.4);
}

QPainterPath capTriangle()
{
    QPainterPath path = stroked(polyline({{3, 12}, {12, 12}}));
    // The shaft ends at x = 12, one unit inside the triangle's back edge at x = 11, so the two
    // merge.
    path.addPath(filledTriangle({11, 5.5}, {21, 12}, {11, 18.5}));
    return path.simplified();
}

const std::vector<Glyph> &editorGlyphs()
{
    // A function-local static: the table is built on the first call and kept until the program
    // exits, so pointers into it stay valid. Builders that take an argument are wrapped in
    // lambdas. The second string is empty in many entries. crop.fill strokes the finished crop
    // shape again at 0.8, which thickens its lines.
    static const std::vector<Glyph> table{
        {"crop", "edit-crop-symbolic", cropGlyph},
        {"highlighter", "", highlighter},
        {"drop.halffull", "", dropHalf},
        {"circle.lefthalf.filled", "", [] { return halfDisc(true); }},
        {"plus.magnifyingglass", "zoom-in-symbolic", [] { return magnifier(true); }},
        {"ruler", "", ruler},
        {"photo.on.rectangle.angled", "image-x-generic-symbolic", photoAngled},
        {"ellipsis", "view-more-horizontal-symbolic", dots},
        {"arrow.uturn.backward", "edit-undo-symbolic", [] { return uturn(true); }},
        {"arrow.uturn.forward", "edit-redo-symbolic", [] { return uturn(false); }},
        {"doc.on.doc", "edit-copy-symbolic", [] { return documents(0); }},
        {"doc.on.clipboard", "edit-paste-symbolic", clipboardDoc},
        {"folder", "folder-symbolic", folder},
        {"pin", "view-pin-symbolic", pushPin},
        {"xmark.circle.fill", "dialog-error-symbolic", xmarkDisc},
        {"text.viewfinder", "", textViewfinder},
        {"lineweight", "", lineWeights},
        {"circle.badge.plus", "", circleBadgePlus},
        {"scribble.variable", "", [] { return scribbleVariable(false); }},
        {"scribble.variable.fill", "", [] { return scribbleVariable(true); }},
        {"pencil.and.scribble", "", pencilScribble},
        {"plus.square.on.square", "", squaresOnSquare},
        {"trash", "user-trash-symbolic", trash},
        {"wand.and.stars", "", wand},
        {"textformat.size", "", textSize},
        {"character.textbox", "", characterTextbox},
        {"arrowshape.turn.up.right", "", arrowShape},
        {"arrow.forward", "go-next-symbolic", arrowForward},
        {"arrow.left.arrow.right", "", arrowsLeftRight},
        {"minus", "list-remove-symbolic", minusBar},
        {"arrowtriangle.right.fill", "", capTriangle},
        {"arrow.turn.up.right", "", [] { return turnArrow(true); }},
        {"arrow.turn.up.left", "", [] { return turnArrow(false); }},
        {"square.lefthalf.filled", "", squareLeftHalf},
        {"rectangle.roundedtop", "", roundedTop},
        {"eraser", "", eraser},
        {"square.grid.3x3", "", grid3},
        {"face.smiling", "face-smile-symbolic", smile},
        {"line.horizontal.3.decrease", "", linesDecreasing},
        // Filled variants of the tool glyphs, shown while a tool is selected.
        {"crop.fill", "", [] { return stroked(cropGlyph(), 0.8); }},
        {"highlighter.fill", "",
         [] {
             // Unites the outline with a solid triangle over three of the body's four corners,
             // which fills half the body. united() merges it with the outline into a single shape.
             return highlighter().united(filledTriangle({14.5, 3.5}, {20.5, 9.5}, {6, 12}));
         }},
        {"1.circle.fill", "",
         [] {
             // The digit's stroke, a short flag and a vertical at x = 12.6 from 7.4 to 16.6, is
             // cut from a solid disc of radius 10.5, so it shows through.
             return ellipse(mid, 10.5, 10.5)
                 .subtracted(stroked(polyline({{10, 9}, {12.6, 7.4}, {12.6, 16.6}}), 2.1));
         }},
        // A chosen line reads by its weight: its thinner form, drawn small, never fills a pixel.
        {"line.diagonal.fill", "",
         [] {
             return stroked(polyline({{5, 19}, {19, 5}}), 2.8);
         }},
        {"plus.magnifyingglass.fill", "",
         [] {
             // A solid lens of radius 7.5, one unit larger than the outlined lens in magnifier(),
             // with the plus cut out of it. The handle is then added at 2.8 rather than 2.6.
             QPainterPath path = ellipse({10, 10}, 7.5, 7.5);
             path = path.subtracted(stroked(polyline({{10, 7}, {10, 13}}), 1.8));
             path = path.subtracted(stroked(polyline({{7, 10}, {13, 10}}), 1.8));
             path.addPath(stroked(polyline({{15, 15}, {20.5, 20.5}}), 2.8));
             return path.simplified();
         }},
    };
    return table;
}

} // namespace

// Walks the table in order and returns the first entry with this name, or nullptr if none matches.
// Each entry's name is compared as Latin-1 text, and the pointer refers into the static table.
const Glyph *findEditorGlyph(const QString &name)
{
    for (const Glyph &glyph : editorGlyphs()) {
        if (name == QLatin1String(glyph.name))
            return &glyph;
    }
    return nullptr;
}

} // namespace vintrel::symbolGlyphs
