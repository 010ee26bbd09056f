/*
 * Draws the interface's named symbols as filled vector outlines on a 24-unit grid, and falls back
 * to tinted icon-theme images. A name is looked up first in the table of this file, then in the
 * command table, then in the editor table; the first match supplies the glyph's builder and its
 * theme name. Each builder runs at most once per glyph, because outline() caches its result behind
 * a mutex. glyph() scales that cached outline into the caller's rectangle. paint() fills the
 * scaled path, or, when no glyph matches, tints the theme icon of the same name.
 */
#include "Design/Tokens/PeltoSymbols.h"

#include "Design/Tokens/PeltoSymbolGlyphs.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPathStroker>

#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace vintrel {

namespace {

using namespace symbolGlyphs;

// The middle of the 24-unit grid, shared by the ring, the disc and every glyph centred on them.
const QPointF centre(12, 12);

// The 2-unit stroke puts the ring's outer edge at 9.5 + 1 = 10.5, the radius of disc(). An outline
// glyph and its filled variant therefore cover the same extent.
QPainterPath ring()
{
    return stroked(ellipse(centre, 9.5, 9.5));
}
QPainterPath disc()
{
    return ellipse(centre, 10.5, 10.5);
}
// Outline variants unite this mark with ring() and filled variants subtract it from disc(), so one
// shape serves both. The 2.2 width makes it a little heavier than the ring.
QPainterPath checkStroke()
{
    return stroked(polyline({{7.8, 12.4}, {10.8, 15.3}, {16.4, 8.9}}), 2.2);
}
// simplified() merges the stem and the dot into one non-overlapping outline before callers unite
// or subtract it.
QPainterPath infoMark()
{
    QPainterPath mark = stroked(polyline({{12, 11}, {12, 16.5}}), 2.2);
    mark.addPath(ellipse({12, 7.6}, 1.35, 1.35));
    return mark.simplified();
}
// Returned unstroked, so the filled warning glyph can unite the bare triangle with its own stroke:
// the corners come out rounded and the size matches the outline variant.
QPainterPath triangleOutline()
{
    QPainterPath t;
    t.moveTo(12, 3.2);
    t.lineTo(21.4, 19.8);
    t.lineTo(2.6, 19.8);
    t.closeSubpath();
    return t;
}
QPainterPath exclamation()
{
    QPainterPath mark = stroked(polyline({{12, 9}, {12, 13.6}}), 2.2);
    mark.addPath(ellipse({12, 16.8}, 1.3, 1.3));
    return mark.simplified();
}
// Six spokes, one every 60°. Each runs from the rim at angle a to a point 4.2 from the centre at a
// + 1.2 rad, so it slants like a shutter blade. For i = 0 the spoke runs from (21.5, 12) to about
// (13.5, 15.9).
QPainterPath aperture()
{
    QPainterPath path = ring();
    for (int i = 0; i < 6; ++i) {
        const qreal a = i * M_PI / 3;
        const QPointF outer(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a));
        const QPointF inner(12 + 4.2 * std::cos(a + 1.2), 12 + 4.2 * std::sin(a + 1.2));
        path.addPath(stroked(polyline({outer, inner}), 1.6));
    }
    return path.simplified();
}
QPainterPath textGlyph()
{
    QPainterPath path = stroked(polyline({{3.5, 18.5}, {8.5, 5.5}, {13.5, 18.5}}));
    path.addPath(stroked(polyline({{5.5, 14}, {11.5, 14}})));
    path.addPath(stroked(ellipse({17.8, 15.3}, 2.9, 3.2)));
    path.addPath(stroked(polyline({{20.7, 11.6}, {20.7, 18.5}})));
    return path.simplified();
}
// The keys are two rows of five dots, at x = 6, 9, 12, 15, 18 and y = 9.6 and 12.6, with a space
// bar at y 15.4. keyboardFill cuts out the same positions.
QPainterPath keyboard()
{
    QPainterPath path = stroked(rounded(QRectF(2.5, 6, 19, 12.5), 2.5));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            path.addPath(ellipse({6 + col * 3.0, 9.6 + row * 3.0}, 0.95, 0.95));
    path.addPath(stroked(polyline({{8.5, 15.4}, {15.5, 15.4}}), 1.8));
    return path.simplified();
}
// The eye is four cubics meeting at the corners (2.5, 12) and (21.5, 12), and an iris of radius
// 3.2 sits inside it.
QPainterPath eyeSlash()
{
    QPainterPath eye;
    eye.moveTo(2.5, 12);
    eye.cubicTo(5, 7, 8.5, 5.5, 12, 5.5);
    eye.cubicTo(15.5, 5.5, 19, 7, 21.5, 12);
    eye.cubicTo(19, 17, 15.5, 18.5, 12, 18.5);
    eye.cubicTo(8.5, 18.5, 5, 17, 2.5, 12);
    QPainterPath path = stroked(eye);
    path.addPath(stroked(ellipse(centre, 3.2, 3.2)));
    const QPainterPath slash = stroked(polyline({{4, 3.5}, {20, 20.5}}), 2.2);
    // A 4.6-wide stroke of the slash's own line is cut from the eye before the 2.2-wide slash is
    // added. This leaves a clear gap of (4.6 − 2.2) / 2 = 1.2 units on each side of the slash.
    path = path.subtracted(stroked(polyline({{4, 3.5}, {20, 20.5}}), 4.6));
    path.addPath(slash);
    return path.simplified();
}
// A four-pointed star with its tips at distance r from c. Each quad control point lies 0.18 r from
// the centre, which pulls the sides in towards it.
QPainterPath sparkle(QPointF c, qreal r)
{
    QPainterPath s;
    s.moveTo(c.x(), c.y() - r);
    s.quadTo(c.x() + r * 0.18, c.y() - r * 0.18, c.x() + r, c.y());
    s.quadTo(c.x() + r * 0.18, c.y() + r * 0.18, c.x(), c.y() + r);
    s.quadTo(c.x() - r * 0.18, c.y() + r * 0.18, c.x() - r, c.y());
    s.quadTo(c.x() - r * 0.18, c.y() - r * 0.18, c.x(), c.y() - r);
    return s;
}
// A large star with two smaller ones to its upper and lower right.
QPainterPath sparkles()
{
    QPainterPath path = sparkle({10, 13}, 8);
    path.addPath(sparkle({18.5, 5.5}, 3.6));
    path.addPath(sparkle({19, 18.5}, 2.6));
    return path.simplified();
}
QPainterPath shield()
{
    QPainterPath s;
    s.moveTo(12, 2.8);
    s.lineTo(19.5, 5.8);
    s.cubicTo(19.5, 13, 16.5, 18.5, 12, 21.2);
    s.cubicTo(7.5, 18.5, 4.5, 13, 4.5, 5.8);
    s.closeSubpath();
    return s;
}
// The lock body is filled. Its two shackle legs and the arch joining them are stroked at 1.5,
// thinner than the shield outline because they are detail inside it.
QPainterPath lockShield()
{
    QPainterPath path = stroked(shield());
    path.addPath(rounded(QRectF(9, 11, 6, 5), 1));
    path.addPath(stroked(polyline({{10.3, 11}, {10.3, 9.6}}), 1.5));
    path.addPath(stroked(polyline({{13.7, 11}, {13.7, 9.6}}), 1.5));
    QPainterPath arch;
    arch.moveTo(10.3, 9.6);
    arch.cubicTo(10.3, 7.4, 13.7, 7.4, 13.7, 9.6);
    path.addPath(stroked(arch, 1.5));
    return path.simplified();
}
QPainterPath display()
{
    QPainterPath path = stroked(rounded(QRectF(2.5, 4, 19, 12.5), 2));
    path.addPath(stroked(polyline({{12, 16.5}, {12, 19.5}})));
    path.addPath(stroked(polyline({{8, 20}, {16, 20}})));
    return path.simplified();
}
// Four fingers at x = 7.2, 10.4, 13.6 and 16.8. The two outer ones stop at y 6.5 and the middle
// two reach 4.5. The palm curve ends at the thumb tip (20.4, 11.2), which the last stroke joins
// back to the hand.
QPainterPath handRaised()
{
    QPainterPath path;
    for (int i = 0; i < 4; ++i) {
        const qreal x = 7.2 + i * 3.2;
        path.addPath(stroked(polyline({{x, 12.5}, {x, i == 0 || i == 3 ? 6.5 : 4.5}})));
    }
    QPainterPath palm;
    palm.moveTo(6.2, 12);
    palm.lineTo(6.2, 15);
    palm.cubicTo(6.2, 19, 8.5, 21, 12, 21);
    palm.cubicTo(15.5, 21, 17.8, 19, 18.6, 16);
    palm.lineTo(20.4, 11.2);
    path.addPath(stroked(palm));
    path.addPath(stroked(polyline({{16.8, 13.2}, {20.4, 11.2}})));
    return path.simplified();
}
QPainterPath cursorArrow()
{
    QPainterPath a;
    a.moveTo(6, 3.5);
    a.lineTo(18, 14.5);
    a.lineTo(12.4, 14.8);
    a.lineTo(15.6, 20.6);
    a.lineTo(13.3, 21.6);
    a.lineTo(10.3, 15.8);
    a.lineTo(6, 19.6);
    a.closeSubpath();
    return a;
}
// One continuous stroked curve; stroked() already simplifies it, so no further pass is needed.
QPainterPath scribble()
{
    QPainterPath s;
    s.moveTo(3.5, 15);
    s.cubicTo(6, 7, 9, 6, 9.5, 9.5);
    s.cubicTo(10, 13, 6.5, 19, 10, 18.5);
    s.cubicTo(13.5, 18, 15, 8, 18, 8.5);
    s.cubicTo(20.5, 9, 18, 15.5, 20.5, 16.5);
    return stroked(s);
}
QPainterPath chevronDown()
{
    return stroked(polyline({{6.5, 9.5}, {12, 15}, {17.5, 9.5}}), 2.4);
}
// The shaft and the corner head are separate strokes that overlap at (18, 6); simplified() merges
// them.
QPainterPath arrowUpRight()
{
    QPainterPath path = stroked(polyline({{6, 18}, {18, 6}}));
    path.addPath(stroked(polyline({{9.5, 6}, {18, 6}, {18, 14.5}})));
    return path.simplified();
}
QPainterPath internalDrive()
{
    QPainterPath path = stroked(rounded(QRectF(3, 7, 18, 10), 2.5));
    path.addPath(stroked(polyline({{6.5, 12}, {11, 12}}), 1.8));
    path.addPath(ellipse({16.5, 12}, 1.3, 1.3));
    return path.simplified();
}
// Three pins at 9, 12 and 15 along each of the four sides, 1.6 wide, around a filled die in the
// middle.
QPainterPath cpu()
{
    QPainterPath path = stroked(rounded(QRectF(6, 6, 12, 12), 2));
    path.addPath(rounded(QRectF(9.5, 9.5, 5, 5), 1));
    for (const qreal at : {9.0, 12.0, 15.0}) {
        path.addPath(stroked(polyline({{at, 2.5}, {at, 5}}), 1.6));
        path.addPath(stroked(polyline({{at, 19}, {at, 21.5}}), 1.6));
        path.addPath(stroked(polyline({{2.5, at}, {5, at}}), 1.6));
        path.addPath(stroked(polyline({{19, at}, {21.5, at}}), 1.6));
    }
    return path.simplified();
}
// Ten dots at 36° steps on radius 9. Neighbouring centres are 2 × 9 × sin 18° ≈ 5.56 apart, more
// than the 2.4 of two dot diameters, so they never overlap and the path is left unsimplified.
QPainterPath circleDotted()
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal angle = i * 2 * M_PI / 10;
        path.addPath(ellipse({12 + 9 * std::cos(angle), 12 + 9 * std::sin(angle)}, 1.2, 1.2));
    }
    return path;
}
QPainterPath circlePathArrows()
{
    // Two arcs chasing each other round, each ending in a small arrowhead.
    QPainterPath path;
    // The arcs start at 200° and 20° and each sweeps 130°, so the two ends fall at 330° and 150°,
    // opposite each other.
    for (const qreal start : {200.0, 20.0}) {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(4, 4, 16, 16), start);
        arc.arcTo(QRectF(4, 4, 16, 16), start, 130);
        path.addPath(stroked(arc));
        // The arc's end in radians. The tip below uses 12 − 8 sin because QPainterPath arc angles
        // run counter-clockwise while screen y grows downwards.
        const qreal end = (start + 130) * M_PI / 180;
        const QPointF tip(12 + 8 * std::cos(end), 12 - 8 * std::sin(end));
        // The derivative of (cos e, −sin e) with respect to e, so it points the way the arc
        // travels as its angle grows. The head's point lies 3.2 units along it and its base is 5.2
        // wide across the arc's end.
        const QPointF along(-std::sin(end), -std::cos(end));
        const QPointF across(std::cos(end), -std::sin(end));
        QPainterPath head;
        head.moveTo(tip + along * 3.2);
        head.lineTo(tip + across * 2.6);
        head.lineTo(tip - across * 2.6);
        head.closeSubpath();
        path.addPath(head);
    }
    return path.simplified();
}
// A ring with a 4-wide meridian ellipse, a full-width equator and two shorter latitude lines at y
// 7.5 and 16.5 drawn at 1.4.
QPainterPath globe()
{
    QPainterPath path = ring();
    path.addPath(stroked(ellipse(centre, 4, 9.5), 1.6));
    path.addPath(stroked(polyline({{2.5, 12}, {21.5, 12}}), 1.6));
    path.addPath(stroked(polyline({{4.5, 7.5}, {19.5, 7.5}}), 1.4));
    path.addPath(stroked(polyline({{4.5, 16.5}, {19.5, 16.5}}), 1.4));
    return path.simplified();
}
// The gap in the box's top edge, from x 8.5 to 15.5, lets the arrow shaft pass through it.
QPainterPath squareArrowUp()
{
    // An open-topped box with an arrow rising out of it.
    QPainterPath path =
        stroked(polyline({{8.5, 9}, {5, 9}, {5, 21}, {19, 21}, {19, 9}, {15.5, 9}}));
    path.addPath(stroked(polyline({{12, 2.5}, {12, 15}})));
    path.addPath(stroked(polyline({{8.5, 6}, {12, 2.5}, {15.5, 6}})));
    return path.simplified();
}
QPainterPath photo()
{
    // A framed landscape: a sun over two hills.
    QPainterPath path = stroked(rounded(QRectF(2.5, 4.5, 19, 15), 2.5));
    path.addPath(
        stroked(polyline({{3.5, 17}, {9, 11.5}, {13, 15.5}, {15.5, 13}, {20.5, 18}}), 1.8));
    path.addPath(ellipse({16, 9}, 1.8, 1.8));
    return path.simplified();
}
QPainterPath rectangleOnRectangle()
{
    // A card in front of another, up and to the right of it.
    const QRectF front(2.5, 8.5, 15, 11);
    // The back card's stroke is cut by the front rectangle grown 1 unit on each side. That is
    // exactly where the front's 2-unit stroke ends, and the corner radius of 3 = 2 + 1 matches the
    // stroke's outer corner, so the back card stops flush at the front card's edge.
    QPainterPath back = stroked(rounded(QRectF(6.5, 4.5, 15, 11), 2));
    QPainterPath frontFill;
    frontFill.addRoundedRect(front.adjusted(-1, -1, 1, 1), 3, 3);
    QPainterPath path = back.subtracted(frontFill);
    path.addPath(stroked(rounded(front, 2)));
    return path.simplified();
}
QPainterPath rectanglePortrait()
{
    return stroked(rounded(QRectF(6, 2.5, 12, 19), 3.5));
}
QPainterPath rectangleTopThird()
{
    // An outlined rectangle whose top third is filled, inset from the outline.
    QPainterPath path = stroked(rounded(QRectF(2.5, 5, 19, 14), 2.5));
    // The filled band is inset 3 units from the rectangle's edges, leaving a clear gap of 2 inside
    // the outline's 1-unit inner half.
    path.addPath(rounded(QRectF(5.5, 8, 13, 3.2), 1));
    return path.simplified();
}
// The same open box as squareArrowUp; only the arrowhead differs, sitting at the shaft's lower end
// at y 15.
QPainterPath squareArrowDown()
{
    // An open-topped box with an arrow coming down into it.
    QPainterPath path =
        stroked(polyline({{8.5, 9}, {5, 9}, {5, 21}, {19, 21}, {19, 9}, {15.5, 9}}));
    path.addPath(stroked(polyline({{12, 2.5}, {12, 15}})));
    path.addPath(stroked(polyline({{8.5, 11.5}, {12, 15}, {15.5, 11.5}})));
    return path.simplified();
}
QPainterPath numberCircle()
{
    QPainterPath path = ring();
    // The "1" is a short flag up to the top of a vertical stem, drawn at 2.1.
    path.addPath(stroked(polyline({{10, 9}, {12.6, 7.4}, {12.6, 16.6}}), 2.1));
    return path.simplified();
}

QPainterPath pencilInCircle()
{
    QPainterPath path = ring();
    QPainterPath pencil;
    pencil.moveTo(14.6, 6.8);
    pencil.lineTo(17.2, 9.4);
    pencil.lineTo(10.2, 16.4);
    pencil.lineTo(6.9, 17.1);
    pencil.lineTo(7.6, 13.8);
    pencil.closeSubpath();
    path.addPath(stroked(pencil, 1.6));
    return path.simplified();
}
// The box is shifted right by 2 from squareArrowDown's. The L-shaped stroke at x 4 outlines the
// second box behind it.
QPainterPath squareArrowDownOnSquare()
{
    // The save box with a second box peeking out behind it.
    QPainterPath path =
        stroked(polyline({{9.5, 10}, {7, 10}, {7, 21}, {19, 21}, {19, 10}, {16.5, 10}}));
    path.addPath(stroked(polyline({{13, 3}, {13, 15}})));
    path.addPath(stroked(polyline({{9.8, 12}, {13, 15.2}, {16.2, 12}})));
    path.addPath(stroked(polyline({{4, 17.5}, {4, 7}, {7, 7}}), 1.6));
    return path.simplified();
}

// 32 points, four per tooth, at steps of π/16 (11.25°) shifted back half a step. Points with i % 4
// of 0 or 1 lie on the tip radius 10.2, and those with 2 or 3 on the root radius 7.6. Each tooth
// therefore spans 45°, with a flat tip one step wide. The path is returned unstroked so both gear
// glyphs can build on it.
QPainterPath gearOutline()
{
    // Eight teeth round a ring.
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        const qreal angle = (i - 0.5) * M_PI / (teeth * 2);
        const qreal radius = (i % 4 == 0 || i % 4 == 1) ? 10.2 : 7.6;
        const QPointF p(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (i == 0)
            gear.moveTo(p);
        else
            gear.lineTo(p);
    }
    gear.closeSubpath();
    return gear;
}
QPainterPath gearshape()
{
    QPainterPath path = stroked(gearOutline(), 1.8);
    path.addPath(stroked(ellipse(centre, 3, 3), 1.8));
    return path.simplified();
}
QPainterPath gearshapeFill()
{
    // Uniting the outline with its own stroke rounds the teeth and matches the outline glyph's
    // extent; the 3.2 hole is then punched through the middle.
    return gearOutline().united(stroked(gearOutline(), 1.8)).subtracted(ellipse(centre, 3.2, 3.2));
}
// The camera body gets a raised rectangle on top, and the lens is cut out of the body's fill.
QPainterPath viewfinder()
{
    // Four corner brackets round a camera body.
    QPainterPath path;
    path.addPath(stroked(polyline({{2.5, 7.5}, {2.5, 2.5}, {7.5, 2.5}})));
    path.addPath(stroked(polyline({{16.5, 2.5}, {21.5, 2.5}, {21.5, 7.5}})));
    path.addPath(stroked(polyline({{21.5, 16.5}, {21.5, 21.5}, {16.5, 21.5}})));
    path.addPath(stroked(polyline({{7.5, 21.5}, {2.5, 21.5}, {2.5, 16.5}})));
    QPainterPath body = rounded(QRectF(6, 8.5, 12, 8.5), 1.8);
    body.addRect(QRectF(9.5, 7, 5, 2));
    path.addPath(body.subtracted(ellipse({12, 12.8}, 2.4, 2.4)));
    return path.simplified();
}
// The filled variant cuts the spine and the letter out of a solid cover, while the outline variant
// adds them as strokes. The cover is united with its own stroke so both variants share the same
// outer edge.
QPainterPath book(bool filled)
{
    const QRectF cover(5, 2.5, 14.5, 19);
    QPainterPath path =
        filled ? rounded(cover, 2).united(stroked(rounded(cover, 2))) : stroked(rounded(cover, 2));
    const QPainterPath spine = stroked(polyline({{8.5, 2.5}, {8.5, 21.5}}), 1.6);
    path = filled ? path.subtracted(spine) : path.united(spine);
    // A letter on the cover.
    const QPainterPath letter = stroked(polyline({{11.2, 15}, {13.8, 8}, {16.4, 15}}), 1.5)
                                    .united(stroked(polyline({{12.2, 12.6}, {15.4, 12.6}}), 1.4));
    path = filled ? path.subtracted(letter) : path.united(letter);
    return path.simplified();
}
// Three tracks at y 5.5, 12 and 18.5, with knobs at x 15.5, 8 and 13.
QPainterPath sliders()
{
    QPainterPath path;
    const std::array<qreal, 3> knobs{15.5, 8, 13};
    for (int i = 0; i < 3; ++i) {
        const qreal y = 5.5 + i * 6.5;
        path.addPath(stroked(polyline({{3, y}, {21, y}}), 1.8));
        path.addPath(ellipse({knobs[std::size_t(i)], y}, 2.6, 2.6));
    }
    return path.simplified();
}
// The inverse of keyboard(): the same key and space-bar positions, cut out of a solid body.
QPainterPath keyboardFill()
{
    QPainterPath path = rounded(QRectF(1.5, 5, 21, 14.5), 3);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col)
            path = path.subtracted(ellipse({6 + col * 3.0, 9.6 + row * 3.0}, 0.95, 0.95));
    return path.subtracted(stroked(polyline({{8.5, 15.4}, {15.5, 15.4}}), 1.8)).simplified();
}
QPainterPath shieldExclamation()
{
    QPainterPath mark = stroked(polyline({{12, 7.5}, {12, 12.8}}), 2.2);
    mark.addPath(ellipse({12, 16.2}, 1.3, 1.3));
    // The solid shield is united with its stroke so its edge matches the outline shield of
    // lockShield, then the mark is cut out.
    return shield().united(stroked(shield())).subtracted(mark).simplified();
}

QPainterPath lockFill()
{
    // The body is filled, and the shackle's legs reach 0.3 units into it so the two pieces merge
    // when simplified.
    QPainterPath path = rounded(QRectF(5, 10.5, 14, 10.5), 2.2);
    QPainterPath shackle;
    shackle.moveTo(8.2, 10.8);
    shackle.lineTo(8.2, 8);
    shackle.cubicTo(8.2, 2.9, 15.8, 2.9, 15.8, 8);
    shackle.lineTo(15.8, 10.8);
    path.addPath(stroked(shackle, 2.2));
    return path.simplified();
}
QPainterPath powerCircle()
{
    QPainterPath path = ring();
    QPainterPath bow;
    // The arc starts at 125° and sweeps 290° to 415°, that is 55°. This leaves a 70° opening
    // centred on 90°, the top, where the stem stands.
    bow.arcMoveTo(QRectF(7.2, 7.6, 9.6, 9.6), 125);
    bow.arcTo(QRectF(7.2, 7.6, 9.6, 9.6), 125, 290);
    path.addPath(stroked(bow, 1.8));
    path.addPath(stroked(polyline({{12, 6.4}, {12, 11.6}}), 1.8));
    return path.simplified();
}

// The main table: each entry pairs a symbol name with a theme-icon name (empty where none is
// given) and a builder. Builders run only through outline(), which caches their results.
const std::array<Glyph, 54> &glyphs()
{
    static const std::array<Glyph, 54> table{{
        {"checkmark", "object-select-symbolic",
         [] {
             return stroked(polyline({{5, 12.5}, {10, 17.5}, {19.5, 6.5}}), 2.4);
         }},
        {"checkmark.circle", "emblem-ok-symbolic", [] { return ring().united(checkStroke()); }},
        {"checkmark.circle.fill", "emblem-ok-symbolic",
         [] { return disc().subtracted(checkStroke()); }},
        {"info.circle", "dialog-information-symbolic", [] { return ring().united(infoMark()); }},
        {"info.circle.fill", "dialog-information-symbolic",
         [] { return disc().subtracted(infoMark()); }},
        {"exclamationmark.triangle", "dialog-warning-symbolic",
         [] { return stroked(triangleOutline()).united(exclamation()); }},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic",
         [] {
             // Uniting the triangle with its stroke rounds the corners and matches the outline
             // variant's size; the exclamation is then cut out of the solid shape.
             return triangleOutline().united(stroked(triangleOutline())).subtracted(exclamation());
         }},
        {"circle", "", [] { return ring(); }},
        {"circle.fill", "", [] { return disc(); }},
        {"square", "", [] { return stroked(rounded(QRectF(4, 4, 16, 16), 3)); }},
        {"square.fill", "", [] { return rounded(QRectF(3, 3, 18, 18), 4); }},
        {"rectangle", "", [] { return stroked(rounded(QRectF(2.5, 6, 19, 12), 2.5)); }},
        {"rectangle.fill", "", [] { return rounded(QRectF(1.5, 5, 21, 14), 3.5); }},
        {"arrow.up.right", "", arrowUpRight},
        {"line.diagonal", "",
         [] {
             return stroked(polyline({{5, 19}, {19, 5}}));
         }},
        {"scribble", "document-edit-symbolic", scribble},
        {"textformat", "insert-text-symbolic", textGlyph},
        {"camera.aperture", "camera-photo-symbolic", aperture},
        {"record.circle", "media-record-symbolic",
         [] { return ring().united(ellipse(centre, 4.6, 4.6)); }},
        {"record.circle.fill", "media-record-symbolic",
         [] { return disc().subtracted(stroked(ellipse(centre, 6.4, 6.4), 1.6)); }},
        {"eye.slash", "view-conceal-symbolic", eyeSlash},
        {"keyboard", "input-keyboard-symbolic", keyboard},
        {"hand.raised", "", handRaised},
        {"sparkles", "", sparkles},
        {"lock.shield", "security-high-symbolic", lockShield},
        {"display", "video-display-symbolic", display},
        {"cursorarrow", "input-mouse-symbolic", cursorArrow},
        {"chevron.down", "pan-down-symbolic", chevronDown},
        {"1.circle", "", numberCircle},
        {"internaldrive", "drive-harddisk-symbolic", internalDrive},
        {"cpu", "", cpu},
        {"circle.dotted", "", circleDotted},
        {"arrow.triangle.2.circlepath", "view-refresh-symbolic", circlePathArrows},
        {"globe", "web-browser-symbolic", globe},
        {"square.and.arrow.down", "document-save-symbolic", squareArrowDown},
        {"square.and.arrow.up", "document-send-symbolic", squareArrowUp},
        {"chevron.up", "pan-up-symbolic",
         [] {
             return stroked(polyline({{6.5, 14.5}, {12, 9}, {17.5, 14.5}}), 2.4);
         }},
        {"photo", "image-x-generic-symbolic", photo},
        {"rectangle.on.rectangle", "", rectangleOnRectangle},
        {"rectangle.portrait", "", rectanglePortrait},
        {"rectangle.topthird.inset.filled", "", rectangleTopThird},
        {"pencil.tip.crop.circle", "document-edit-symbolic", pencilInCircle},
        {"square.and.arrow.down.on.square", "document-save-as-symbolic", squareArrowDownOnSquare},
        {"gearshape", "preferences-system-symbolic", gearshape},
        {"gearshape.fill", "preferences-system-symbolic", gearshapeFill},
        {"camera.viewfinder", "camera-photo-symbolic", viewfinder},
        {"keyboard.fill", "input-keyboard-symbolic", keyboardFill},
        {"character.book.closed", "accessories-dictionary-symbolic", [] { return book(false); }},
        {"character.book.closed.fill", "accessories-dictionary-symbolic",
         [] { return book(true); }},
        {"slider.horizontal.3", "preferences-other-symbolic", sliders},
        {"exclamationmark.shield.fill", "security-low-symbolic", shieldExclamation},
        {"lock.fill", "changes-prevent-symbolic", lockFill},
        {"power.circle", "system-shutdown-symbolic", powerCircle},
        {"xmark", "window-close-symbolic",
         [] {
             QPainterPath cross = stroked(polyline({{6, 6}, {18, 18}}), 2.2);
             cross.addPath(stroked(polyline({{18, 6}, {6, 18}}), 2.2));
             return cross.simplified();
         }},
    }};
    return table;
}

// Linear search in a fixed order: this file's table, then the command table, then the editor
// table. Where a name appears in more than one table, such as "gearshape", the first table to hold
// it supplies the glyph. Returns null when no table knows the name.
const Glyph *findGlyph(const QString &name)
{
    for (const Glyph &glyph : glyphs()) {
        if (name == QLatin1String(glyph.name))
            return &glyph;
    }
    if (const Glyph *command = findCommandGlyph(name))
        return command;
    return findEditorGlyph(name);
}

// A glyph's outline on the grid, built once: many are unions of strokes that are slow to
// simplify, and a pane may draw the same glyph several times. Any thread.
QPainterPath outline(const Glyph &glyph)
{
    // Keyed by the entry's address; the tables are function-local statics, so those addresses stay
    // fixed for the life of the program. The lock is held while a glyph is built, so a first build
    // blocks every other caller until it finishes. The map only grows, up to the number of table
    // entries, and each call returns a copy of the cached path.
    static std::mutex mutex;
    static std::unordered_map<const Glyph *, QPainterPath> built;
    const std::lock_guard lock(mutex);
    auto found = built.find(&glyph);
    if (found == built.end())
        found = built.emplace(&glyph, glyph.build()).first;
    return found->second;
}

} // namespace

// A name without a glyph gets no entry, even if it is itself a theme-icon name, so hasGlyph is
// true whenever an entry is returned. name echoes the argument, and themeName comes from the
// matching table.
std::optional<peltoSymbols::Entry> peltoSymbols::entry(const QString &name)
{
    const Glyph *glyph = findGlyph(name);
    if (!glyph)
        return std::nullopt;
    return Entry{name, QString::fromLatin1(glyph->themeName), true};
}

// A name that already ends in ".fill" comes back unchanged without any lookup. Otherwise "circle"
// gives "circle.fill", which has a glyph, while "scribble" gives "scribble", because
// "scribble.fill" has none.
QString peltoSymbols::filledVariant(const QString &name)
{
    if (name.endsWith(QLatin1String(".fill")))
        return name;
    const QString filled = name + QLatin1String(".fill");
    return findGlyph(filled) ? filled : name;
}

QPainterPath peltoSymbols::glyph(const QString &name, const QRectF &rect)
{
    const Glyph *found = findGlyph(name);
    if (!found)
        return {};
    // The glyph is fitted to the largest centred square in rect. For rect (0, 0, 40, 30), side is
    // 30, the offset is (20 − 15, 15 − 15) = (5, 0) and the scale is 30 / 24 = 1.25, so grid point
    // (12, 12) lands on the rect's centre (20, 15).
    const qreal side = std::min(rect.width(), rect.height());
    QTransform transform;
    transform.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    transform.scale(side / grid, side / grid);
    return transform.map(outline(*found));
}

void peltoSymbols::paint(QPainter &painter, const QString &name, const QRectF &rect,
                         const QColor &color)
{
    const QPainterPath path = glyph(name, rect);
    if (!path.isEmpty()) {
        // save() and restore() keep the antialiasing hint from leaking into the caller's painter
        // state.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, color);
        painter.restore();
        return;
    }
    // A name we draw no glyph for may be an icon-theme name itself: that icon, tinted.
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull())
        return;
    // The pixmap is requested at the device's pixel ratio so the icon is sharp on high-density
    // screens. The ratio falls back to 1 when the painter has no device.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Truncated to whole pixels, so a 20.7-unit rect asks for a 20-pixel icon.
    const int side = int(std::min(rect.width(), rect.height()));
    QPixmap pixmap = icon.pixmap(QSize(side, side), dpr);
    QPainter tint(&pixmap);
    // SourceIn keeps the icon's alpha but replaces every pixel's colour with color, which gives a
    // flat tint in the icon's shape.
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), color);
    tint.end();
    // side / 2.0 keeps the half-pixel when side is odd, so the square stays centred on rect.
    const QRectF target(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

} // namespace vintrel
