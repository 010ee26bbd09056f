/*
 * Returns the capture with the conceal notes ahead of `before` drawn in. The result is reused
 * while both the capture object and that list of conceal notes are unchanged.
 */
#include "Editor/LoupeSource.h"

#include "Rendering/FrameRenderer.h"

namespace vintrel {

Image LoupeSource::image(const Image &capture, const std::vector<Annotation> &notes,
                         const std::optional<QUuid> &before)
{
    std::vector<Annotation> conceals;
    for (const Annotation &note : notes) {
        if (before && note.id == *before)
            break;
        if (note.kind == AnnotationKind::conceal)
            conceals.push_back(note);
    }
    // With no conceals, the capture comes back unrendered and the cache is left as it was.
    if (conceals.empty())
        return capture;
    if (m_result && m_capture.isSameObject(capture) && m_conceals == conceals)
        return *m_result;
    m_capture = capture;
    m_conceals = std::move(conceals);
    m_result = FrameRenderer::drawAnnotations(capture, m_conceals);
    return *m_result;
}

} // namespace vintrel
