#pragma once

#include "Foundation/Image.h"
#include "Markup/Annotation.h"
#include "Markup/ImageOverlay.h"
#include "Rendering/FrameRenderer.h"

#include <optional>
#include <vector>

namespace vintrel {

// Draws the capture with its markup for the editor's preview, reusing the picture it drew
// last: the same inputs give that picture back as it is, notes only appended are drawn over
// it, and anything else is drawn again from the capture. The result always equals
// FrameRenderer::drawAnnotations of the same inputs. One thread at a time.
class MarkupPreview {
public:
    // `shown` is the preview the caller holds now; a picture the caller no longer shows is
    // never drawn over.
    Image render(const Image &capture, const std::vector<Annotation> &annotations,
                 const std::vector<ImageOverlay> &overlays,
                 const FrameRenderer::RenderSettings &settings, const std::optional<Image> &shown);
    // Lets go of the last picture and its inputs.
    void clear() { m_last.reset(); }

private:
    struct Drawn {
        Image capture;
        std::vector<Annotation> annotations;
        std::vector<ImageOverlay> overlays;
        FrameRenderer::RenderSettings settings;
        Image result;
    };
    std::optional<Image> reuse(const Image &capture, const std::vector<Annotation> &annotations,
                               const std::vector<ImageOverlay> &overlays,
                               const FrameRenderer::RenderSettings &settings) const;

    std::optional<Drawn> m_last;
};

} // namespace vintrel
