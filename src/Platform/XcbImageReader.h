#pragma once

#include "Foundation/Result.h"
#include "Platform/DisplayServer.h"
#include "Platform/XcbConnection.h"

#include <xcb/shm.h>

#include <QImage>

#include <functional>
#include <mutex>

namespace vintrel {

// Reads pixels of a drawable (the root window or a window pixmap) into a premultiplied
// ARGB32 image. Uses one shared-memory segment, grown as needed and reused across grabs,
// and falls back to plain GetImage in strips when the server offers no shared memory.
class XcbImageReader {
public:
    explicit XcbImageReader(XcbConnection &connection);
    ~XcbImageReader();
    XcbImageReader(const XcbImageReader &) = delete;
    XcbImageReader &operator=(const XcbImageReader &) = delete;

    // The most pixels one image may hold (16384 x 16384): sizes come from the server's
    // replies, and none of them may make the program allocate without bound.
    static constexpr qint64 maxPixels = qint64(1) << 28;
    static bool withinLimit(int width, int height)
    {
        return width > 0 && height > 0 && qint64(width) * height <= maxPixels;
    }

    // The rectangle must lie inside the drawable; `depth` is the drawable's depth. Depth 32
    // keeps the alpha channel, other depths read as opaque.
    Result<QImage, PlatformError> read(xcb_drawable_t drawable, int x, int y, int width, int height,
                                       uint8_t depth);
    // Like read(), but hands `use` the pixels where they arrived (the shared segment) for the
    // length of the call: no copy, and no alpha fix-up, so for depths below 32 the view is
    // RGB32 whose alpha byte is undefined. Grabs of other threads wait until `use` returns.
    // Without shared memory the view is a read() image.
    Result<Done, PlatformError> lend(xcb_drawable_t drawable, int x, int y, int width, int height,
                                     uint8_t depth, const std::function<void(QImage &view)> &use);

    // Detaches and frees the shared segment; the next grab makes one again. Waits for a grab
    // in progress.
    void releaseBuffers();

private:
    bool ensureSegment(size_t bytes);
    void releaseSegment();
    Result<Done, PlatformError> checkRequest(int x, int y, int width, int height,
                                             uint8_t depth) const;
    // Fills the shared segment with the rectangle's pixels; m_mutex held.
    Result<Done, PlatformError> fetchShared(xcb_drawable_t drawable, int x, int y, int width,
                                            int height);
    Result<QImage, PlatformError> readPlain(xcb_drawable_t drawable, int x, int y, int width,
                                            int height, bool keepAlpha);

    XcbConnection &m_connection;
    std::mutex m_mutex;
    bool m_shmUsable = false;
    int m_shmId = -1;
    void *m_shmAddress = nullptr;
    size_t m_shmSize = 0;
    xcb_shm_seg_t m_segment = 0;
};

} // namespace vintrel
