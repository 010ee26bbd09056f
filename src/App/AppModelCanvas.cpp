// The two changes of the image size: the crop to the marquee and the growth around markup.

#include "App/AppModel.h"
#include "App/AppModelParts.h"
#include "App/CaptureHistoryStore.h"
#include "Markup/CanvasGrow.h"
#include "Markup/ImageCrop.h"
#include "Markup/ImageGeometry.h"
#include "Rendering/RedactTileCache.h"

namespace vintrel {

namespace {

// Both sides of a crop must be longer than this, in points.
constexpr double minCropSide = 2;
// Growth leaves this much room beyond the markup, in points.
constexpr double growMargin = 16;

} // namespace

// Crops the image to the marquee after clipping it to the image bounds, then moves all markup by
// the crop's origin and keeps only what still meets the new image.
void AppModel::cropToMarquee()
{
    if (!m_marqueeRect || !m_capturedImage)
        return;
    const Size size = m_capturedImage->size();
    const Rect crop = m_marqueeRect->intersection(Rect(0, 0, size.width, size.height));
    // Nothing changes when the marquee lies fully outside the image or either clipped side is 2
    // points or less; a crop exactly 2 wide still returns here.
    if (crop.isNull() || crop.width() <= minCropSide || crop.height() <= minCropSide)
        return;
    const std::optional<Image> cut = ImageCrop::crop(*m_capturedImage, crop);
    if (!cut)
        return;

    // The crop state and undo snapshot are taken before the image is replaced, so they hold the
    // uncropped picture and markup.
    rememberCropState();
    pushUndoSnapshot();
    setCapturedImage(*cut);
    // Redaction tiles were made from the old image.
    RedactTileCache::shared().invalidateRedactCache();

    // Markup moves by minus the crop origin: with a crop starting at (30, 20), an annotation at
    // (40, 25) ends at (10, 5).
    const Point offset(-crop.minX(), -crop.minY());
    const Rect bounds(0, 0, cut->size().width, cut->size().height);
    std::vector<Annotation> annotations;
    for (const Annotation &note : m_annotations) {
        Annotation moved = note.shifted(offset);
        // Only the two ends decide. A flat line spans a rectangle without area, so touching
        // counts: only a gap drops the annotation.
        if (!ImageGeometry::normalizedRect(moved.start, moved.end).intersection(bounds).isNull())
            annotations.push_back(std::move(moved));
    }
    setAnnotations(std::move(annotations));

    std::vector<ImageOverlay> overlays;
    for (const ImageOverlay &overlay : m_overlays) {
        ImageOverlay moved = overlay;
        moved.origin = overlay.origin + offset;
        // An overlay is kept on its origin alone: a negative x or y drops it, and its far edges
        // are not checked against the new size.
        if (moved.origin.x >= 0 && moved.origin.y >= 0)
            overlays.push_back(std::move(moved));
    }
    setImageOverlays(std::move(overlays));

    // The marquee was in the old image's coordinates, so it is cleared rather than kept.
    setMarqueeRect(std::nullopt);
    setCanvasFitNonce(m_canvasFitNonce + 1);
    rebuildPreview(0);
}

// Returns true only when the image really grew; it returns false with no image, no annotation that
// expands the canvas, empty pads or a failed expand.
bool AppModel::growCanvasToFitMarkup()
{
    if (!m_capturedImage)
        return false;
    const Size size = m_capturedImage->size();
    std::optional<Rect> coverage;
    for (const Annotation &note : m_annotations) {
        if (!note.expandsCanvas())
            continue;
        const Rect box = CanvasGrow::coverageBox(note, size);
        coverage = coverage ? coverage->unionWith(box) : box;
    }
    if (!coverage)
        return false;
    // The pads give the room needed on each edge for the coverage box plus the margin; empty pads
    // mean the markup already fits.
    const ImageGeometry::EdgePads pads = ImageGeometry::edgePads(*coverage, size, growMargin);
    if (pads.isEmpty())
        return false;
    const std::optional<Image> grown = CanvasGrow::expand(*m_capturedImage, pads);
    if (!grown)
        return false;

    setCapturedImage(*grown);
    RedactTileCache::shared().invalidateRedactCache();
    // Everything shifts by the room added on the left and bottom edges, so markup stays over the
    // same pixels as before.
    const Point offset(pads.left, pads.bottom);
    std::vector<Annotation> annotations;
    annotations.reserve(m_annotations.size());
    for (const Annotation &note : m_annotations)
        annotations.push_back(note.shifted(offset));
    setAnnotations(std::move(annotations));
    std::vector<ImageOverlay> overlays = m_overlays;
    for (ImageOverlay &overlay : overlays)
        overlay.origin = overlay.origin + offset;
    setImageOverlays(std::move(overlays));
    if (m_marqueeRect)
        setMarqueeRect(m_marqueeRect->offsetBy(offset.x, offset.y));
    // Runs after the annotations are set, so the stored shot carries the shifted markup.
    persistGrownShot(*grown);
    setCanvasFitNonce(m_canvasFitNonce + 1);
    return true;
}

// Replaces the image and annotations of the current shot's history entry, then saves it; nothing
// happens when history is off, there is no current shot, or its id is not in the history.
void AppModel::persistGrownShot(const Image &image)
{
    if (!CaptureHistoryStore::isEnabled() || !m_currentShotID)
        return;
    for (std::size_t i = 0; i < m_history.size(); ++i) {
        if (m_history[i].id != *m_currentShotID)
            continue;
        std::vector<CaptureShot> history = m_history;
        history[i].image = image;
        history[i].annotations = m_annotations;
        const CaptureShot shot = history[i];
        setHistory(std::move(history));
        CaptureHistoryStore::shared().save(shot);
        m_storedShot = std::make_unique<StoredShot>(StoredShot{shot.id, image, shot.createdAt});
        return;
    }
}

} // namespace vintrel
