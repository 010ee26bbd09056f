#pragma once

#include "Foundation/Result.h"
#include "Platform/MediaError.h"

#include <QImage>
#include <QSize>

#include <memory>
#include <vector>

struct AVFrame;
struct SwsContext;

namespace vintrel {

// A frame in the encoder's own form (H.264 4:2:0 planes, BT.709 matrix, limited range), ready
// for MovieWriter::writePicture.
// Immutable once made; copies share the pixels. Safe to hand between threads.
class VideoPicture {
public:
    VideoPicture() = default;

    bool isNull() const { return !m_frame; }
    QSize size() const;

private:
    friend class VideoConverter;
    friend class MovieWriterAccess;
    explicit VideoPicture(std::shared_ptr<AVFrame> frame) : m_frame(std::move(frame)) {}

    std::shared_ptr<AVFrame> m_frame;
};

// Turns 32-bit frames (alpha ignored) into pictures of a fixed even size: a larger frame is cut
// at its right and bottom, a smaller one padded with black. Keeps the pictures' memory for
// reuse once every holder has let go. One thread at a time; the recorder converts on its
// capture thread so the writer thread only encodes.
class VideoConverter {
public:
    VideoConverter(int width, int height);
    ~VideoConverter();
    VideoConverter(const VideoConverter &) = delete;
    VideoConverter &operator=(const VideoConverter &) = delete;

    Result<VideoPicture, MediaError> convert(const QImage &frame);

private:
    static void freeFrame(AVFrame *frame);
    std::shared_ptr<AVFrame> spareFrame();

    const int m_width;
    const int m_height;
    SwsContext *m_scaler = nullptr;
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> m_source{nullptr, &freeFrame};
    std::vector<std::shared_ptr<AVFrame>> m_pool;
};

} // namespace vintrel
