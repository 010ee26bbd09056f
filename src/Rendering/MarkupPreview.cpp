/*
 * Implements MarkupPreview's cache. render first drops the cached drawing unless the caller still
 * shows it. reuse then returns that drawing, draws only newly appended notes over it, or declines,
 * and in that case the full drawing is made. Either way, the inputs and the result become the new
 * cache.
 */
#include "Rendering/MarkupPreview.h"

#include <algorithm>

namespace vintrel {

namespace {

// Settings count as the same when these two fields match; no other field is compared.
bool sameSettings(const FrameRenderer::RenderSettings &a, const FrameRenderer::RenderSettings &b)
{
    return a.rulerInPoints == b.rulerInPoints &&
           a.backdropImagesDirectory == b.backdropImagesDirectory;
}

} // namespace

std::optional<Image> MarkupPreview::reuse(const Image &capture,
                                          const std::vector<Annotation> &annotations,
                                          const std::vector<ImageOverlay> &overlays,
                                          const FrameRenderer::RenderSettings &settings) const
{
    // The capture must be the very same object, not just an image with equal pixels.
    if (!m_last || !m_last->capture.isSameObject(capture) || m_last->overlays != overlays ||
        !sameSettings(m_last->settings, settings))
        return std::nullopt;
    const std::vector<Annotation> &earlier = m_last->annotations;
    if (annotations == earlier)
        return m_last->result;
    // Overlays lie over every note, so a note added under them cannot be drawn last.
    if (!overlays.empty() || annotations.size() < earlier.size() ||
        !std::equal(earlier.begin(), earlier.end(), annotations.begin()))
        return std::nullopt;
    // The appended tail: [A, B] before and [A, B, C] now gives [C].
    const std::vector<Annotation> added(annotations.begin() + std::ptrdiff_t(earlier.size()),
                                        annotations.end());
    return FrameRenderer::drawAddedAnnotations(m_last->result, capture, earlier, added, settings);
}

Image MarkupPreview::render(const Image &capture, const std::vector<Annotation> &annotations,
                            const std::vector<ImageOverlay> &overlays,
                            const FrameRenderer::RenderSettings &settings,
                            const std::optional<Image> &shown)
{
    // The cache is forgotten first, so a picture the caller no longer holds is never drawn over.
    if (m_last && !(shown && shown->isSameObject(m_last->result)))
        m_last.reset();
    std::optional<Image> result = reuse(capture, annotations, overlays, settings);
    if (!result)
        result = FrameRenderer::drawAnnotations(capture, annotations, overlays, settings);
    m_last = Drawn{capture, annotations, overlays, settings, *result};
    return *result;
}

} // namespace vintrel
