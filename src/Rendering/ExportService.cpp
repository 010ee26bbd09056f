#include "Rendering/ExportService.h"

#include "Rendering/ImageEncoder.h"

namespace vintrel {

Result<Image, ExportError> ExportService::composed(const Image &image,
                                                   const std::vector<Annotation> &annotations,
                                                   const FrameStyle &style,
                                                   const std::vector<ImageOverlay> &overlays,
                                                   const ComposeOptions &options)
{
    // Previewing the frame in the editor is by itself enough to frame what leaves the program.
    const bool frameWanted = options.applyFrameOnExport || options.previewFrameInEditor;
    const std::optional<Image> result =
        frameWanted && style.hasVisibleBackdrop()
            ? FrameRenderer::renderChecked(image, style, annotations, overlays, options.render)
            : FrameRenderer::drawAnnotationsChecked(image, annotations, overlays, options.render);
    if (!result)
        return ExportError::renderFailed();
    return *result;
}

std::optional<QByteArray> ExportService::data(const Image &image, const FileFormat &format)
{
    return imageEncoder::encode(image, format.contentType, format.quality);
}

std::optional<QByteArray> ExportService::pngData(const Image &image)
{
    return imageEncoder::encode(image, QStringLiteral("image/png"));
}

} // namespace vintrel
