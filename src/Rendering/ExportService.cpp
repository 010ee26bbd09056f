#include "Rendering/ExportService.h"

#include "Rendering/ImageEncoder.h"

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

namespace vintrel {

namespace {

// The last encodings asked for, so that every use of one picture in one format shares one
// encode: the automatic copy and the history's file of a capture, and the copy and save of its
// framed export, even when they ask at once from different threads (a later caller waits for
// the encode in flight) or when the other picture's encode came in between. An entry does not
// keep its image alive: it names the bitmap weakly and lapses when the bitmap goes, so the cache
// holds no pictures, only the last few files' bytes.
class SharedEncoding {
public:
    std::optional<QByteArray> encode(const Image &image, const QString &contentType,
                                     std::optional<double> quality)
    {
        std::promise<std::optional<QByteArray>> promise;
        {
            std::unique_lock lock(m_mutex);
            std::erase_if(m_entries, [](const Entry &entry) { return entry.bitmap.expired(); });
            for (const Entry &entry : m_entries) {
                // The caller holds its bitmap and the entry's has not expired, so the same
                // address names the same bitmap.
                if (entry.identity == image.identity() && entry.contentType == contentType &&
                    entry.quality == quality) {
                    const auto bytes = entry.bytes;
                    lock.unlock();
                    return bytes.get();
                }
            }
            if (m_entries.size() == kept)
                m_entries.erase(m_entries.begin());
            m_entries.push_back({image.identity(), image.weakIdentity(), contentType, quality,
                                 promise.get_future().share()});
        }
        ++m_encodes;
        try {
            auto bytes = imageEncoder::encode(image, contentType, quality);
            promise.set_value(bytes);
            return bytes;
        } catch (...) {
            promise.set_value(std::nullopt);
            throw;
        }
    }

    int encodes() const { return m_encodes; }

    void forget()
    {
        // Waiting callers hold their own share of the future, so they still get the bytes.
        std::vector<Entry> dropped;
        {
            const std::lock_guard lock(m_mutex);
            dropped.swap(m_entries);
        }
    }

private:
    // A capture's plain picture and its framed export.
    static constexpr std::size_t kept = 2;

    struct Entry {
        const void *identity;
        std::weak_ptr<const void> bitmap;
        QString contentType;
        std::optional<double> quality;
        std::shared_future<std::optional<QByteArray>> bytes;
    };

    std::mutex m_mutex;
    std::vector<Entry> m_entries;
    std::atomic<int> m_encodes = 0;
};

SharedEncoding &sharedEncoding()
{
    static SharedEncoding shared;
    return shared;
}

std::optional<QByteArray> encodeOnce(const Image &image, const QString &contentType,
                                     std::optional<double> quality)
{
    return sharedEncoding().encode(image, contentType, quality);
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

int ExportService::encodeCount()
{
    return sharedEncoding().encodes();
}

void ExportService::forgetEncodings()
{
    sharedEncoding().forget();
}

} // namespace vintrel
