#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Foundation/Scheduler.h"
#include "Markup/ImageGeometry.h"
#include "Markup/MarkupStyles.h"

#include <QColor>
#include <QObject>

#include <optional>

class QPainter;

namespace vintrel {

class RedactTileCache;

// The live patch of a conceal note being dragged out: the capture inside the dragged rectangle,
// already blurred, pixellated or erased, clipped to a rounded rectangle and outlined in white.
// Points are the canvas's view points; the tile comes from the renderer's draft cache in image
// points and is drawn scaled into its view frame at any zoom. A plain value; GUI thread only.
struct ConcealDraftOverlay {
    Image image;
    Point start;
    Point end; // the end point to preview
    ImageGeometry::Layout layout;
    ConcealType concealType = ConcealType::blur;
    double blurStrength = 0.55;
    bool eraseMatchesBackground = true;
    QColor eraseColor;

    // The patch's frame in view points: the dragged region, at least 1 x 1.
    QRectF frame() const;
    void paint(QPainter &painter, RedactTileCache &tiles) const;
};

// The end point the conceal patch shows: the pointer's, 50 ms late, so that the costly tile is
// made for where the pointer rests rather than for every step of the drag. Each change of the
// end point schedules its own update, in order; none is cancelled while the drag lasts. The
// trail lives while the patch stays on the canvas: reset() forgets it, and updates still
// pending then are dropped. Delays run through Scheduler::shared(). GUI thread only.
class DebouncedConcealDraft : public QObject {
    Q_OBJECT
public:
    static constexpr double delaySeconds = 0.05;

    // Takes the drag's current end point and answers the one to show. The first call after a
    // reset shows it at once.
    Point follow(Point end);
    std::optional<Point> stableEnd() const { return m_stableEnd; }
    void reset();

signals:
    // A delayed update moved the shown end point.
    void moved();

private:
    std::optional<Point> m_stableEnd;
    std::optional<Point> m_lastEnd;
    quint64 m_generation = 0;
};

} // namespace vintrel
