/*
 * Converts a borrowed 4:2:0 picture to a 32-bit RGB QImage with an FFmpeg swscale context whose
 * source and target sizes are equal, so only the colour conversion runs. The matrix and range the
 * planes name are set on the context before the single scale call.
 */
#include "Platform/YuvImage.h"

#include "Platform/FfmpegSupport.h"

namespace vintrel {

QImage yuvImage(const YuvPlanes &planes)
{
    const int width = planes.size.width();
    const int height = planes.size.height();
    const int count = planes.layout == YuvPlanes::Layout::planar ? 3 : 2;
    // 4:2:0 halves both dimensions for chroma, so odd sizes are refused.
    if (width <= 0 || height <= 0 || width % 2 || height % 2)
        return {};
    // NV12 has two planes and I420 three; only those are checked.
    for (int i = 0; i < count; ++i) {
        if (!planes.data[size_t(i)] || planes.stride[size_t(i)] <= 0)
            return {};
    }
    const AVPixelFormat format =
        planes.layout == YuvPlanes::Layout::planar ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_NV12;
    const ffmpeg::Scaler scaler(sws_getContext(width, height, format, width, height,
                                               AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND,
                                               nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    const int *matrix = sws_getCoefficients(
        planes.matrix == YuvPlanes::Matrix::bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    // The input range comes from the planes, and the output is full range. Brightness is 0, and
    // contrast and saturation are 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scaler.get(), matrix, planes.fullRange ? 1 : 0, matrix, 1, 0, 1 << 16,
                             1 << 16);
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const uint8_t *source[4] = {planes.data[0], planes.data[1], planes.data[2], nullptr};
    const int sourceStride[4] = {planes.stride[0], planes.stride[1], planes.stride[2], 0};
    uint8_t *target[4] = {image.bits(), nullptr, nullptr, nullptr};
    const int targetStride[4] = {int(image.bytesPerLine()), 0, 0, 0};
    // sws_scale returns the rows written; anything short of the full height gives a null image.
    if (sws_scale(scaler.get(), source, sourceStride, 0, height, target, targetStride) != height)
        return {};
    return image;
}

} // namespace vintrel
