#include "Rendering/ExportService.h"

#include "Rendering/ImageEncoder.h"

#include <future>
#include <mutex>

namespace vintrel {

namespace {

// The last encoding asked for, so that the automatic copy, the history's file and a save of
// the same capture (the same bitmap, in the same format) share one encode, even when they ask
// at once from different threads: a later caller waits for the encode in flight. The entry
// holds the image, so its bitmap cannot be freed and its address taken by another while the
// entry lives; one entry at most.
class SharedEncoding {
public:
    std::optional<QByteArray> encode(const Image &image, const QString &contentType,
                                     std::optional<double> quality)
    {
        std::promise<std::optional<QByteArray>> promise;
        {
            std::unique_lock lock(m_mutex);
            if (!m_image.isNull() && m_image.isSameObject(image) && m_contentType == contentType &&
                m_quality == quality) {
                const auto bytes = m_bytes;
                lock.unlock();
                return bytes.get();
            }
            m_image = image;
            m_contentType = contentType;
            m_quality = quality;
            m_bytes = promise.get_future().share();
        }
        try {
            auto bytes = imageEncoder::encode(image, contentType, quality);
            promise.set_value(bytes);
            return bytes;
        } catch (...) {
            promise.set_value(std::nullopt);
            throw;
        }
    }

private:
    std::mutex m_mutex;
    Image m_image;
    QString m_contentType;
    std::optional<double> m_quality;
    std::shared_future<std::optional<QByteArray>> m_bytes;
};

std::optional<QByteArray> encodeOnce(const Image &image, const QString &contentType,
                                     std::optional<double> quality)
{
    static SharedEncoding shared;
    return shared.encode(image, contentType, quality);
}

} // namespace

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

Result<Image, ExportError> ExportService::composed(const Composition &inputs)
{
    return composed(inputs.image, inputs.annotations, inputs.style, inputs.overlays,
                    inputs.options);
}

std::optional<QByteArray> ExportService::data(const Image &image, const FileFormat &format)
{
    return encodeOnce(image, format.contentType, format.quality);
}

std::optional<QByteArray> ExportService::pngData(const Image &image)
{
    return encodeOnce(image, QStringLiteral("image/png"), std::nullopt);
}

} // namespace vintrel
