#include "Platform/VideoPicture.h"

#include "Platform/FfmpegSupport.h"

#include <QPainter>

namespace vintrel {

using namespace ffmpeg;

namespace {

// Pictures waiting for the writer, the one it writes and one being made.
constexpr size_t kPoolSize = 10;

} // namespace

QSize VideoPicture::size() const
{
    return m_frame ? QSize(m_frame->width, m_frame->height) : QSize();
}

VideoConverter::VideoConverter(int width, int height) : m_width(width), m_height(height)
{
    // Bicubic, as FFmpeg's own tools convert; at equal size only the chroma halving filters.
    m_scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_YUV420P,
                              SWS_BICUBIC, nullptr, nullptr, nullptr);
}

VideoConverter::~VideoConverter()
{
    sws_freeContext(m_scaler);
}

std::shared_ptr<AVFrame> VideoConverter::spareFrame()
{
    for (const auto &frame : m_pool) {
        // Only the pool holds it: the writer has encoded it and let go.
        if (frame.use_count() == 1 && av_frame_make_writable(frame.get()) >= 0)
            return frame;
    }
    std::shared_ptr<AVFrame> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    if (!frame)
        return nullptr;
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = m_width;
    frame->height = m_height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    if (m_pool.size() < kPoolSize)
        m_pool.push_back(frame);
    return frame;
}

Result<VideoPicture, MediaError> VideoConverter::convert(const QImage &frame)
{
    if (!m_scaler || m_width < 2 || m_height < 2)
        return MediaError(MediaError::Kind::encodeFailed, QStringLiteral("swscale"));
    QImage source = frame;
    if (source.depth() != 32 || source.width() < m_width || source.height() < m_height) {
        // A grab cut by the screen's edge keeps the video's size; the rest stays black.
        QImage padded(m_width, m_height, QImage::Format_RGB32);
        padded.fill(Qt::black);
        QPainter(&padded).drawImage(0, 0, frame);
        source = padded;
    }
    auto target = spareFrame();
    if (!target)
        return MediaError(MediaError::Kind::encodeFailed, QStringLiteral("memory"));
    const uint8_t *planes[1] = {source.constBits()};
    const int strides[1] = {int(source.bytesPerLine())};
    sws_scale(m_scaler, planes, strides, 0, m_height, target->data, target->linesize);
    return VideoPicture(std::move(target));
}

} // namespace vintrel
