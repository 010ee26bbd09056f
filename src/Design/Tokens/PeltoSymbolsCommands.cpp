/*
 * Holds the table of command glyphs, searched by findCommandGlyph in order and returning null for
 * unknown names; findGlyph in PeltoSymbols.cpp consults it after its own table. The builders share
 * a few helpers: onCircle and arc follow QPainterPath's angle convention, degrees
 * counter-clockwise from three o'clock. arcHead uses the same convention to place an arrowhead at
 * an arc's end.
 */
#include "Design/Tokens/PeltoSymbolGlyphs.h"

#include <array>
#include <cmath>

// The glyphs of the capture, recording and application commands. They follow the house rules
// of the other glyphs: a 24-unit grid, 2-unit round strokes, thinner strokes only for detail
// inside an outline.

namespace vintrel::symbolGlyphs {

namespace {

// Multiplies a degree angle to give radians, as std::cos and std::sin expect.
constexpr qreal degrees = M_PI / 180;
const QPointF commandCentre(12, 12);

QPainterPath commandRing()
{
    return stroked(ellipse(commandCentre, 9.5, 9.5));
}

// The point at `angle` degrees (counter-clockwise from three o'clock, as QPainterPath arcs
// count) on the circle of `radius` round `at`.
QPointF onCircle(QPointF at, qreal radius, qreal angle)
{
    // The y term is negated because screen y grows downwards while the angle turns
    // counter-clockwise. With at (12, 12), radius 8 and angle 90, the point is (12, 4), straight
    // up.
    return at + QPointF(radius * std::cos(angle * degrees), -radius * std::sin(angle * degrees));
}

QPainterPath arc(QPointF at, qreal radius, qreal start, qreal sweep)
{
    const QRectF box(at.x() - radius, at.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path;
    // arcMoveTo places the start on the arc without a line from the path's origin, so arcTo draws
    // only the curve.
    path.arcMoveTo(box, start);
    path.arcTo(box, start, sweep);
    return path;
}

// A filled arrowhead at the end of an arc, pointing the way the arc runs.
QPainterPath arcHead(QPointF at, qreal radius, qreal end, bool counterClockwise)
{
    const qreal a = end * degrees;
    const QPointF tip = onCircle(at, radius, end);
    // The tangent of the circle in the direction of growing angle, which is the way a
    // counter-clockwise arc runs; a clockwise arc flips it. The head reaches 4.6 beyond the arc's
    // end, and its base sits 0.8 behind that end with a half-width of 3.9.
    QPointF along(-std::sin(a), -std::cos(a));
    if (!counterClockwise)
        along = -along;
    const QPointF across(std::cos(a), -std::sin(a));
    QPainterPath head;
    head.moveTo(tip + along * 4.6);
    head.lineTo(tip + across * 3.9 - along * 0.8);
    head.lineTo(tip - across * 3.9 - along * 0.8);
    head.closeSubpath();
    return head;
}

// The four corner brackets of a camera's viewfinder, inside `box`.
QPainterPath brackets(const QRectF &box, qreal arm)
{
    QPainterPath path;
    // Each corner's two arms, of length arm, meet at the box's corner point.
    const qreal l = box.left(), r = box.right(), t = box.top(), b = box.bottom();
    path.addPath(stroked(polyline({{l, t + arm}, {l, t}, {l + arm, t}})));
    path.addPath(stroked(polyline({{r - arm, t}, {r, t}, {r, t + arm}})));
    path.addPath(stroked(polyline({{r, b - arm}, {r, b}, {r - arm, b}})));
    path.addPath(stroked(polyline({{l + arm, b}, {l, b}, {l, b - arm}})));
    return path;
}

// A window with a title bar line, as the window commands show it.
QPainterPath window(const QRectF &frame)
{
    QPainterPath path = stroked(rounded(frame, 2.5));
    // The title-bar line sits 4.2 below the frame's top edge, drawn at 1.6 because it is detail
    // inside the outline.
    const qreal bar = frame.top() + 4.2;
    path.addPath(stroked(polyline({{frame.left(), bar}, {frame.right(), bar}}), 1.6));
    return path;
}

QPainterPath commandViewfinder()
{
    QPainterPath path = brackets(QRectF(3, 3, 18, 18), 5.5);
    path.addPath(ellipse(commandCentre, 1.6, 1.6));
    return path.simplified();
}

QPainterPath appWindow()
{
    return window(QRectF(2.5, 4, 19, 16)).simplified();
}

QPainterPath appWindowOnRectangle()
{
    // A window in front of the edge of a second rectangle behind it.
    QPainterPath path = window(QRectF(2.5, 8.5, 15, 12));
    // The stroke starts and ends on the front window's edges, at (6.5, 8.5) and (17.5, 16), so
    // only the visible part of the back rectangle is drawn.
    path.addPath(stroked(polyline({{6.5, 8.5}, {6.5, 4}, {21.5, 4}, {21.5, 16}, {17.5, 16}})));
    return path.simplified();
}

QPainterPath arrowCounterclockwise()
{
    // The arc runs from −115° through 245° to 130°, the same end angle passed to arcHead, so the
    // head sits on the arc's open end.
    QPainterPath path = stroked(arc(commandCentre, 8, -115, 245));
    path.addPath(arcHead(commandCentre, 8, 130, true));
    return path.simplified();
}

QPainterPath timer()
{
    // The dial is centred 1.2 below the grid centre, which leaves room above for the crown. The
    // dial's top is at 13.2 − 8.3 = 4.9, where the crown's stem begins.
    const QPointF dial(12, 13.2);
    QPainterPath path = stroked(ellipse(dial, 8.3, 8.3));
    path.addPath(stroked(polyline({{12, 4.9}, {12, 2.6}})));
    path.addPath(stroked(polyline({{9.6, 2.6}, {14.4, 2.6}})));
    // Two hands from the dial centre: one straight up to 8.4, one towards (15, 14.8).
    path.addPath(stroked(polyline({dial, {12, 8.4}}), 1.8));
    path.addPath(stroked(polyline({dial, {15, 14.8}}), 1.8));
    return path.simplified();
}

QPainterPath arrowDownDocument()
{
    // The page's top-right corner is cut from (14, 3) to (19, 8), and the 1.6 stroke that follows
    // draws the fold.
    QPainterPath page;
    page.moveTo(5, 3);
    page.lineTo(14, 3);
    page.lineTo(19, 8);
    page.lineTo(19, 21);
    page.lineTo(5, 21);
    page.closeSubpath();
    QPainterPath path = stroked(page);
    path.addPath(stroked(polyline({{14, 3}, {14, 8}, {19, 8}}), 1.6));
    path.addPath(stroked(polyline({{12, 10}, {12, 17.2}}), 2));
    path.addPath(stroked(polyline({{8.8, 14}, {12, 17.2}, {15.2, 14}}), 2));
    return path.simplified();
}

QPainterPath characterBookClosed()
{
    // findGlyph matches "character.book.closed" in its own table first, so this outline is reached
    // only through a direct call to findCommandGlyph.
    QPainterPath path = stroked(rounded(QRectF(4.5, 2.5, 15, 19), 2.2));
    path.addPath(stroked(polyline({{8.2, 2.5}, {8.2, 21.5}}), 1.6));
    // The letter on the cover.
    path.addPath(stroked(polyline({{10.6, 16}, {13.8, 7.2}, {17, 16}}), 1.7));
    path.addPath(stroked(polyline({{11.8, 13}, {15.8, 13}}), 1.5));
    return path.simplified();
}

QPainterPath stopCircle()
{
    QPainterPath path = commandRing();
    path.addPath(rounded(QRectF(8.4, 8.4, 7.2, 7.2), 1.4));
    return path.simplified();
}

QPainterPath pencilTipCircle()
{
    QPainterPath path = commandRing();
    // A pencil tip pointing down, its lead filled.
    QPainterPath tip;
    tip.moveTo(9.2, 6.8);
    tip.lineTo(14.8, 6.8);
    tip.lineTo(14.8, 10.6);
    tip.lineTo(12, 17.2);
    tip.lineTo(9.2, 10.6);
    tip.closeSubpath();
    path.addPath(stroked(tip, 1.6));
    // The line across the tip marks where the pencil's body ends, and the filled lead below is its
    // point.
    path.addPath(stroked(polyline({{9.2, 10.6}, {14.8, 10.6}}), 1.4));
    QPainterPath lead;
    lead.moveTo(10.9, 14.6);
    lead.lineTo(13.1, 14.6);
    lead.lineTo(12, 17.2);
    lead.closeSubpath();
    path.addPath(lead);
    return path.simplified();
}

QPainterPath chevronRight()
{
    return stroked(polyline({{9.5, 6.5}, {15, 12}, {9.5, 17.5}}), 2.4);
}

QPainterPath commandGearshape()
{
    // Eight teeth: each rises from the body's radius to the outer one over a short flank.
    constexpr int teeth = 8;
    constexpr qreal inner = 7.2;
    constexpr qreal outer = 9.8;
    QPainterPath gear;
    for (int i = 0; i < teeth; ++i) {
        // Teeth sit every 45°. Around each tooth centre, the root points are at ±12° on radius 7.2
        // and the tip points at ±7° on radius 9.8. Each tip is 14° wide, each flank spans 5°, and
        // the gaps between teeth are 21°.
        const qreal at = i * 360.0 / teeth;
        const QPointF points[] = {
            onCircle(commandCentre, inner, at - 12), onCircle(commandCentre, outer, at - 7),
            onCircle(commandCentre, outer, at + 7), onCircle(commandCentre, inner, at + 12)};
        for (const QPointF &p : points) {
            // The first point of the whole outline starts the path, and every later one, across
            // all teeth, continues it as a single closed polygon.
            if (gear.elementCount() == 0)
                gear.moveTo(p);
            else
                gear.lineTo(p);
        }
    }
    gear.closeSubpath();
    QPainterPath path = stroked(gear, 1.8);
    path.addPath(stroked(ellipse(commandCentre, 3.2, 3.2), 1.8));
    return path.simplified();
}

QPainterPath cupAndSaucerFilled()
{
    QPainterPath cup;
    cup.moveTo(4, 6);
    cup.lineTo(17, 6);
    cup.lineTo(17, 11);
    cup.quadTo(17, 17, 10.5, 17);
    cup.quadTo(4, 17, 4, 11);
    cup.closeSubpath();
    // The handle is a stroked ellipse overlapping the cup's right side and is merged into the
    // solid cup. The saucer is a separate bar below it, at 18.6.
    QPainterPath path = cup.united(stroked(ellipse({17.6, 9.8}, 2.8, 2.5), 1.9));
    path.addPath(rounded(QRectF(2.5, 18.6, 19, 2.6), 1.3));
    return path.simplified();
}

QPainterPath power()
{
    // The arc runs from 122° for 296° to 418°, that is 58°, leaving a 64° opening centred on the
    // top. The stem fills that opening from y 2.6 down to 11.
    QPainterPath path = stroked(arc(commandCentre, 8.3, 122, 296), 2.2);
    path.addPath(stroked(polyline({{12, 2.6}, {12, 11}}), 2.2));
    return path.simplified();
}

} // namespace

const Glyph *findCommandGlyph(const QString &name)
{
    static const std::array<Glyph, 13> table{{
        {"viewfinder", "", commandViewfinder},
        {"macwindow", "", appWindow},
        {"macwindow.on.rectangle", "", appWindowOnRectangle},
        {"arrow.counterclockwise", "", arrowCounterclockwise},
        {"timer", "", timer},
        {"arrow.down.doc", "", arrowDownDocument},
        {"character.book.closed", "", characterBookClosed},
        {"stop.circle", "media-playback-stop-symbolic", stopCircle},
        {"pencil.tip.crop.circle", "", pencilTipCircle},
        {"chevron.right", "pan-end-symbolic", chevronRight},
        {"gearshape", "emblem-system-symbolic", commandGearshape},
        {"cup.and.saucer.fill", "", cupAndSaucerFilled},
        {"power", "system-shutdown-symbolic", power},
    }};
    // Linear scan; the first entry whose name equals the argument wins, and nullptr means no
    // command glyph has that name.
    for (const Glyph &glyph : table) {
        if (name == QLatin1String(glyph.name))
            return &glyph;
    }
    return nullptr;
}

} // namespace vintrel::symbolGlyphs
