/*
 * Captures a rectangle of an X drawable as QImage pixels, preferring the MIT-SHM extension and
 * otherwise using GetImage in strips. Each request is first checked for size, 16-bit range and a
 * 32-bit low-byte-first pixel layout. Then, under one mutex, fetchShared has the server write into
 * a reused shared segment, which read copies out and lend exposes in place. If a segment cannot be
 * set up, m_shmUsable goes false and is not set again, so every later grab takes the plain path.
 */
#include "Platform/XcbImageReader.h"

#include <QCoreApplication>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vintrel {

namespace {

PlatformError error(PlatformError::Kind kind, const QString &message)
{
    return PlatformError{kind, message};
}

// A request that came back without a reply: the server's error, or a lost connection.
PlatformError failedAnswer(const xcb_generic_error_t *failure)
{
    // A null error means xcb gave neither a reply nor an error, which is what a failed connection
    // returns.
    return failure
               ? error(PlatformError::Kind::failed, describeXError(*failure))
               : error(PlatformError::Kind::noConnection,
                       QCoreApplication::translate("PlatformError", "The X connection was lost."));
}

// Copies Z-format 32-bit rows into the image; opaque depths get their alpha byte set.
void copyRows(QImage &image, const uint8_t *source, int sourceStride, int firstRow, int rows,
              bool keepAlpha)
{
    const int width = image.width();
    for (int row = 0; row < rows; ++row) {
        const auto *in = reinterpret_cast<const uint32_t *>(source + size_t(row) * sourceStride);
        auto *out = reinterpret_cast<uint32_t *>(image.scanLine(firstRow + row));
        // Depth 32 keeps the server's alpha as it is. Otherwise the top byte is forced to 0xff, so
        // a pixel 0x00336699 becomes the opaque 0xff336699.
        if (keepAlpha) {
            std::memcpy(out, in, size_t(width) * 4);
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = in[x] | 0xff000000u;
        }
    }
}

} // namespace

XcbImageReader::XcbImageReader(XcbConnection &connection) : m_connection(connection)
{
    xcb_connection_t *c = connection.get();
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_shm_id);
    if (ext && ext->present) {
        const auto version = xcbAsk<xcb_shm_query_version_reply_t>(c, xcb_shm_query_version_reply,
                                                                   xcb_shm_query_version(c));
        m_shmUsable = bool(version);
    }
}

XcbImageReader::~XcbImageReader()
{
    releaseSegment();
}

bool XcbImageReader::ensureSegment(size_t bytes)
{
    // A segment at least as large as asked is reused. After a 1920 x 1080 grab (8294400 bytes),
    // any smaller grab fits without a new segment.
    if (m_shmAddress && m_shmSize >= bytes)
        return true;
    releaseSegment();
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return false;
    void *address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void *>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return false;
    }
    xcb_connection_t *c = m_connection.get();
    const xcb_shm_seg_t segment = xcb_generate_id(c);
    // The checked attach waits for the server, so a server that cannot map the segment is found
    // out here rather than on the first grab.
    const bool attached = m_connection.check(xcb_shm_attach_checked(c, segment, id, 0));
    // Marked for removal now, so the segment goes away with the last process that holds it.
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        // The id is already marked for removal, so detaching the only mapping frees the segment.
        shmdt(address);
        return false;
    }
    m_shmId = id;
    m_shmAddress = address;
    m_shmSize = bytes;
    m_segment = segment;
    return true;
}

void XcbImageReader::releaseBuffers()
{
    const std::lock_guard lock(m_mutex);
    releaseSegment();
}

void XcbImageReader::releaseSegment()
{
    // m_shmAddress alone marks whether a segment is held; m_segment keeps its old value until the
    // next attach.
    if (!m_shmAddress)
        return;
    // Detach is sent only while the server can still receive it. The flush pushes it out now,
    // since no reply follows that would send it.
    if (!m_connection.broken()) {
        xcb_shm_detach(m_connection.get(), m_segment);
        xcb_flush(m_connection.get());
    }
    shmdt(m_shmAddress);
    m_shmAddress = nullptr;
    m_shmSize = 0;
    m_shmId = -1;
}

Result<Done, PlatformError> XcbImageReader::checkRequest(int x, int y, int width, int height,
                                                         uint8_t depth) const
{
    // Empty areas fail first. The 16-bit check then rejects, for example, x = 32000 with width
    // 1000, whose last column 32999 exceeds 32767.
    if (width <= 0 || height <= 0)
        return error(PlatformError::Kind::invalidArea,
                     QCoreApplication::translate("PlatformError", "The area to capture is empty."));
    // X requests carry 16-bit coordinates and sizes; anything wider would wrap around.
    if (!withinLimit(width, height) || x < INT16_MIN || y < INT16_MIN ||
        qint64(x) + width - 1 > INT16_MAX || qint64(y) + height - 1 > INT16_MAX)
        return error(
            PlatformError::Kind::invalidArea,
            QCoreApplication::translate("PlatformError", "The area to capture is too large."));
    // Both paths read each pixel as a 32-bit word, so only a format of 32 bits per pixel with low
    // byte first is accepted. A depth stored in 16 bits per pixel fails here.
    if (m_connection.bitsPerPixel(depth) != 32 || !m_connection.littleEndianImages())
        return error(
            PlatformError::Kind::unsupported,
            QCoreApplication::translate("PlatformError",
                                        "The X server uses a pixel format this program cannot read "
                                        "(depth %1).")
                .arg(depth));
    return Done{};
}

Result<QImage, PlatformError> XcbImageReader::read(xcb_drawable_t drawable, int x, int y, int width,
                                                   int height, uint8_t depth)
{
    if (auto checked = checkRequest(x, y, width, height, depth); !checked)
        return checked.error();
    const bool keepAlpha = depth == 32;
    const std::lock_guard lock(m_mutex);
    // A failed shared fetch falls through to the plain path for this grab only. Only a segment
    // that could not be made turns shared memory off.
    if (m_shmUsable && fetchShared(drawable, x, y, width, height)) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return error(PlatformError::Kind::failed,
                         QCoreApplication::translate(
                             "PlatformError", "There is not enough memory for the capture."));
        // The segment holds rows packed at width * 4 bytes, as the shared GetImage writes them
        // from offset 0.
        copyRows(image, static_cast<const uint8_t *>(m_shmAddress), width * 4, 0, height,
                 keepAlpha);
        return image;
    }
    return readPlain(drawable, x, y, width, height, keepAlpha);
}

Result<Done, PlatformError> XcbImageReader::lend(xcb_drawable_t drawable, int x, int y, int width,
                                                 int height, uint8_t depth,
                                                 const std::function<void(QImage &view)> &use)
{
    if (auto checked = checkRequest(x, y, width, height, depth); !checked)
        return checked.error();
    const bool keepAlpha = depth == 32;
    // The lock stays held while use runs, because the view points into the segment that the next
    // grab would overwrite or release.
    const std::lock_guard lock(m_mutex);
    if (m_shmUsable && fetchShared(drawable, x, y, width, height)) {
        QImage view(static_cast<uchar *>(m_shmAddress), width, height, width * 4,
                    keepAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        use(view);
        return Done{};
    }
    auto image = readPlain(drawable, x, y, width, height, keepAlpha);
    if (!image)
        return image.error();
    use(image.value());
    return Done{};
}

Result<Done, PlatformError> XcbImageReader::fetchShared(xcb_drawable_t drawable, int x, int y,
                                                        int width, int height)
{
    // Width and height have passed checkRequest, so the product is at most maxPixels * 4 bytes.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    if (!ensureSegment(bytes)) {
        // The server may not reach our segment (another user, remote display): stay plain.
        m_shmUsable = false;
        return error(
            PlatformError::Kind::unsupported,
            QCoreApplication::translate("PlatformError", "Shared memory is not available."));
    }
    xcb_connection_t *c = m_connection.get();
    const auto answer = xcbAsk<xcb_shm_get_image_reply_t>(
        c, xcb_shm_get_image_reply,
        xcb_shm_get_image(c, drawable, int16_t(x), int16_t(y), uint16_t(width), uint16_t(height),
                          ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0));
    if (!answer)
        return failedAnswer(answer.error.get());
    // Fewer bytes than asked would leave an earlier grab's pixels in the segment.
    if (answer->size < bytes)
        return error(
            PlatformError::Kind::failed,
            QCoreApplication::translate("PlatformError", "The X server sent a short image."));
    return Done{};
}

Result<QImage, PlatformError> XcbImageReader::readPlain(xcb_drawable_t drawable, int x, int y,
                                                        int width, int height, bool keepAlpha)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return error(PlatformError::Kind::failed,
                     QCoreApplication::translate("PlatformError",
                                                 "There is not enough memory for the capture."));
    xcb_connection_t *c = m_connection.get();
    // Strips of about 4 MB keep every reply well inside what servers send.
    const int rowsPerStrip = std::max(1, (4 << 20) / (width * 4));
    for (int top = 0; top < height; top += rowsPerStrip) {
        const int rows = std::min(rowsPerStrip, height - top);
        const auto answer = xcbAsk<xcb_get_image_reply_t>(
            c, xcb_get_image_reply,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(x), int16_t(y + top),
                          uint16_t(width), uint16_t(rows), ~0u));
        if (!answer) {
            return failedAnswer(answer.error.get());
        }
        const int length = xcb_get_image_data_length(answer.reply.get());
        // Each strip must carry all its rows at width * 4 bytes, or copyRows would read past the
        // end of the reply.
        if (length < width * 4 * rows)
            return error(
                PlatformError::Kind::failed,
                QCoreApplication::translate("PlatformError", "The X server sent a short image."));
        copyRows(image, xcb_get_image_data(answer.reply.get()), width * 4, top, rows, keepAlpha);
    }
    return image;
}

} // namespace vintrel
