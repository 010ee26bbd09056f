#pragma once

#include "Editor/ConcealDraftOverlay.h"
#include "Editor/DraftPreview.h"
#include "Editor/MagnifierDraftOverlay.h"
#include "Editor/SelectionHandles.h"
#include "Editor/SpotlightDraftOverlay.h"
#include "Markup/ImageGeometry.h"

#include <QColor>
#include <QRectF>

#include <optional>
#include <variant>
#include <vector>

class QPainter;

namespace vintrel {

class DebouncedConcealDraft;
class EditorView;
class LoupeSource;
class RedactTileCache;

// Everything drawn over the capture while the pointer works, rebuilt from the editor's state
// and the model for each paint: the drawing in progress, the conceal, spotlight and magnifier
// drafts, the live and the committed marquee, the notes a selection drag moves and the handles
// of the selection. It draws and never edits. View points of the shot area (origin top-left,
// y down); the gesture's image points are converted with the layout. GUI thread only.
struct CanvasOverlays {
    // One live row of a selection drag, standing in for a note the preview leaves out.
    using LiveRow = std::variant<SpotlightDraftOverlay, MagnifierDraftOverlay, DraftPreview>;

    ImageGeometry::Layout layout;
    DraftPreview draft; // layer 1
    double draftOpacity = 1;
    std::optional<ConcealDraftOverlay> conceal;     // layer 2
    std::optional<SpotlightDraftOverlay> spotlight; // layer 3
    std::optional<MagnifierDraftOverlay> magnifier; // layer 4
    std::optional<QRectF> liveMarquee;              // layer 5
    std::optional<QRectF> committedMarquee;         // layer 6
    std::vector<LiveRow> liveRows;                  // layer 7
    std::vector<SelectionHandles> handles;          // layer 8
    QColor accent;

    // Reads the editor and its model. `trail` keeps the conceal patch's end point across
    // rebuilds (reset when the conceal draft is absent); `loupe` supplies what loupes magnify.
    static CanvasOverlays build(const EditorView &view, const ImageGeometry::Layout &layout,
                                DebouncedConcealDraft &trail, LoupeSource &loupe,
                                const QColor &accent);

    void paint(QPainter &painter, RedactTileCache &tiles) const;

    // The rectangle the overlays may paint into, in view points; empty when nothing shows.
    // Spotlights dim the whole canvas.
    QRectF bounds() const;

    // The shot area's size for a layout: the drawn image with its margin on both sides.
    static Size overlayCanvasSize(const ImageGeometry::Layout &layout);
    // The marquee: a dashed accent outline over a faint accent fill, at least 1 x 1 point.
    static void paintMarquee(QPainter &painter, const QRectF &rect, const QColor &accent);
};

} // namespace vintrel
