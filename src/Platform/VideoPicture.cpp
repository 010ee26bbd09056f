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
    // Slices run on a few threads of swscale's own, so a frame's conversion keeps the capture
    // thread busy for a fraction of the frame interval.
    m_scaler = sws_alloc_context();
    if (!m_scaler)
        return;
    av_opt_set_int(m_scaler, "srcw", width, 0);
    av_opt_set_int(m_scaler, "srch", height, 0);
    av_opt_set_int(m_scaler, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(m_scaler, "dstw", width, 0);
    av_opt_set_int(m_scaler, "dsth", height, 0);
    av_opt_set_int(m_scaler, "dst_format", AV_PIX_FMT_YUV420P, 0);
    av_opt_set_int(m_scaler, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(m_scaler, "threads", height >= 480 ? 4 : 1, 0);
    if (sws_init_context(m_scaler, nullptr, nullptr) < 0) {
        sws_freeContext(m_scaler);
        m_scaler = nullptr;
    }
    // BT.709 in limited range, as HD video is and as players assume for it; the writer tags
    // the stream so. Full-range screen pixels go in.
    if (m_scaler) {
        const int *bt709 = sws_getCoefficients(SWS_CS_ITU709);
        if (sws_setColorspaceDetails(m_scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16) < 0) {
            sws_freeContext(m_scaler);
            m_scaler = nullptr;
        }
    }
    m_source.reset(av_frame_alloc());
}

void VideoConverter::freeFrame(AVFrame *frame)
{
    av_frame_free(&frame);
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
    frame->color_primaries = AVCOL_PRI_BT709;
    frame->color_trc = AVCOL_TRC_BT709;
    frame->colorspace = AVCOL_SPC_BT709;
    frame->color_range = AVCOL_RANGE_MPEG;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    if (m_pool.size() < kPoolSize)
        m_pool.push_back(frame);
    return frame;
}

Result<VideoPicture, MediaError> VideoConverter::convert(const QImage &frame)
{
    if (!m_scaler || !m_source || m_width < 2 || m_height < 2)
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
    // The source frame only borrows the image's pixels for the call. It is handed over as a
    // counted buffer that frees nothing: swscale takes a reference to its source, and to an
    // uncounted frame that means copying the whole image first.
    auto *pixels = const_cast<uint8_t *>(source.constBits());
    AVBufferRef *loan = av_buffer_create(
        pixels, size_t(source.sizeInBytes()), [](void *, uint8_t *) {}, nullptr,
        AV_BUFFER_FLAG_READONLY);
    if (!loan)
        return MediaError(MediaError::Kind::encodeFailed, QStringLiteral("memory"));
    AVFrame *borrowed = m_source.get();
    borrowed->format = AV_PIX_FMT_BGRA;
    borrowed->width = m_width;
    borrowed->height = m_height;
    borrowed->data[0] = pixels;
    borrowed->linesize[0] = int(source.bytesPerLine());
    borrowed->buf[0] = loan;
    const int code = sws_scale_frame(m_scaler, target.get(), borrowed);
    // Drops the loan and forgets the pixels, which swscale no longer holds once it returns.
    av_frame_unref(borrowed);
    if (code < 0)
        return MediaError(MediaError::Kind::encodeFailed, describe(code));
    return VideoPicture(std::move(target));
}

} // namespace vintrel
