/*
 * Works out text boxes and segment distances for pointer hit tests, handing the distance to
 * InkStyle.
 */
#include "Markup/AnnotationHitTest.h"

#include "Foundation/TextUnits.h"
#include "Markup/Annotation.h"
#include "Markup/ImageGeometry.h"
#include "Markup/InkStyle.h"

#include <algorithm>

namespace vintrel::AnnotationHitTest {

Rect textRect(const Annotation &note)
{
    const Rect r = ImageGeometry::normalizedRect(note.start, note.end);
    if (r.width() >= 8 && r.height() >= 8)
        return r;
    // Estimate: each grapheme is taken as 0.62 font sizes wide and each non-empty line as 1.35
    // font sizes high, with at least 4 graphemes and 24 points of width. Example: "Hi" at 18
    // points gives a width of max(4 × 18 × 0.62, 24) = 44.64 and a height of 24.3.
    qsizetype lines = 0;
    qsizetype longest = 4;
    for (const QString &line : note.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        ++lines;
        longest = std::max(longest, text::graphemeCount(line));
    }
    const double width = std::max(double(longest) * note.fontSize * 0.62, 24.0);
    const double height = note.fontSize * 1.35 * double(std::max<qsizetype>(lines, 1));
    return {note.end.x, note.end.y - height, width, height};
}

double distanceToSegment(Point p, Point a, Point b)
{
    return InkStyle::distanceToSegment(p, a, b);
}

} // namespace vintrel::AnnotationHitTest
