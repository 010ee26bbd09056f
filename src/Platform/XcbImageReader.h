#pragma once

#include "Foundation/Result.h"
#include "Platform/DisplayServer.h"
#include "Platform/XcbConnection.h"

#include <xcb/shm.h>

#include <QImage>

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
    // keeps the alpha channel, other depths read as opaque. The pixels go into `reuse` when it
    // is an ARGB32 premultiplied image of the size, held by nobody else, sparing an allocation
    // for callers that grab again and again.
    Result<QImage, PlatformError> read(xcb_drawable_t drawable, int x, int y, int width, int height,
                                       uint8_t depth, QImage reuse = {});

private:
    bool ensureSegment(size_t bytes);
    void releaseSegment();
    Result<QImage, PlatformError> readShared(xcb_drawable_t drawable, int x, int y, int width,
                                             int height, bool keepAlpha, QImage &reuse);
    Result<QImage, PlatformError> readPlain(xcb_drawable_t drawable, int x, int y, int width,
                                            int height, bool keepAlpha, QImage &reuse);

    XcbConnection &m_connection;
    std::mutex m_mutex;
    bool m_shmUsable = false;
    int m_shmId = -1;
    void *m_shmAddress = nullptr;
    size_t m_shmSize = 0;
    xcb_shm_seg_t m_segment = 0;
};

} // namespace vintrel
