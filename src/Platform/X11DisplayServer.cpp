/*
 * Keeps one X connection per session, reused while it works and opened again once it breaks, and
 * records which of Composite, XFixes, RandR 1.5 and XTest that connection offers. Screens come
 * from RandR monitors, or from the whole root when there are none, with the primary moved to the
 * front and scale and panel-free area taken from Qt's screens. Windows come from the window
 * manager's lists or the root's children, front first. Area grabs read the root through the
 * session's reader, covering what a compositor left of our hidden windows and drawing the cursor.
 * Grabs that leave windows out are instead built from the wallpaper plus each remaining window's
 * Composite pixmap. Errors become the lost-connection message whenever the connection turns out
 * broken.
 */
#include "Platform/X11DisplayServer.h"

#include "Foundation/Background.h"
#include "Platform/X11CompositorFrames.h"
#include "Platform/X11DisplayServerParts.h"
#include "Platform/XcbRootWallpaper.h"
#include "Platform/XcbWindowReader.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <thread>

namespace vintrel {

namespace {

// Clips a rectangle to the root window, in whole pixels; null when nothing is left.
Rect clipToRoot(XcbConnection &x, const Rect &rect)
{
    // Root coordinates start at 0,0, so the root's pixel size bounds every grab; for example,
    // (-10,-10,50,50) on a 1920×1080 root clips to (0,0,40,40).
    const Rect root(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels);
    const Rect clipped = rect.standardized().integral().intersection(root);
    // Callers test isNull, so an empty intersection is turned into the null rectangle.
    return clipped.isEmpty() ? Rect::null() : clipped;
}

// Shown whenever a connection existed and later broke, instead of whatever request failed at that
// moment.
QString lostConnection()
{
    return QCoreApplication::translate(
        "PlatformError", "The connection to the X server was lost. Start the program again in "
                         "a running X session.");
}

// A rectangle whose every number is finite; anything else reaches no integer conversion.
bool isFinite(const Rect &rect)
{
    // Converting NaN or infinity to int is undefined, so this runs before any clipping or int()
    // cast.
    return std::isfinite(rect.minX()) && std::isfinite(rect.minY()) &&
           std::isfinite(rect.width()) && std::isfinite(rect.height());
}

PlatformError notARectangle()
{
    return PlatformError{PlatformError::Kind::invalidArea,
                         QCoreApplication::translate(
                             "PlatformError", "The area to capture is not a valid rectangle.")};
}

} // namespace

X11DisplayServer::X11DisplayServer() : m_frames(std::make_unique<X11CompositorFrames>()) {}

X11DisplayServer::~X11DisplayServer() = default;

// The lock is held through the whole reconnect, so threads calling at once share a single new
// connection instead of each opening one.
std::shared_ptr<X11DisplayServer::Session> X11DisplayServer::session(QString *failure)
{
    const std::lock_guard lock(m_mutex);
    if (m_session && !m_session->connection->broken()) {
        // We select no events, so only errors of unchecked requests (freeing a pixmap, a
        // detach) land here; dropping them keeps the queue from growing.
        xcb_connection_t *c = m_session->connection->get();
        while (auto event = xcbReply(xcb_poll_for_event(c))) {
        }
        return m_session;
    }
    // Callers still holding the old shared session keep it alive until they finish; only the cache
    // drops it.
    m_session.reset();
    QString why;
    auto connection = XcbConnection::open(&why);
    if (!connection) {
        // Before any session has worked the open error is reported; after one has, the loss is
        // reported instead.
        if (failure)
            *failure = m_hadSession ? lostConnection() : why;
        return nullptr;
    }
    auto s = std::make_shared<Session>();
    xcb_connection_t *c = connection->get();
    // Prefetching sends all four extension queries before the first xcb_get_extension_data waits,
    // so they cost one round trip instead of four.
    xcb_prefetch_extension_data(c, &xcb_composite_id);
    xcb_prefetch_extension_data(c, &xcb_xfixes_id);
    xcb_prefetch_extension_data(c, &xcb_randr_id);
    xcb_prefetch_extension_data(c, &xcb_test_id);
    if (const auto *ext = xcb_get_extension_data(c, &xcb_composite_id); ext && ext->present) {
        s->composite = bool(xcbAsk<xcb_composite_query_version_reply_t>(
            c, xcb_composite_query_version_reply, xcb_composite_query_version(c, 0, 4)));
    }
    if (const auto *ext = xcb_get_extension_data(c, &xcb_xfixes_id); ext && ext->present) {
        // XFixes requires a QueryVersion before its other requests, so this query also enables the
        // cursor reads below.
        s->xfixes = bool(xcbAsk<xcb_xfixes_query_version_reply_t>(
            c, xcb_xfixes_query_version_reply, xcb_xfixes_query_version(c, 4, 0)));
    }
    if (const auto *ext = xcb_get_extension_data(c, &xcb_randr_id); ext && ext->present) {
        const auto version = xcbAsk<xcb_randr_query_version_reply_t>(
            c, xcb_randr_query_version_reply, xcb_randr_query_version(c, 1, 5));
        // GetMonitors needs RandR 1.5; a server answering 1.4 leaves randr15 false, and screens()
        // falls back to the whole root.
        s->randr15 = version && (version->major_version > 1 || version->minor_version >= 5);
    }
    if (const auto *ext = xcb_get_extension_data(c, &xcb_test_id); ext && ext->present) {
        s->xtest = bool(xcbAsk<xcb_test_get_version_reply_t>(c, xcb_test_get_version_reply,
                                                             xcb_test_get_version(c, 2, 2)));
    }
    s->reader = std::make_unique<XcbImageReader>(*connection);
    s->connection = std::move(connection);
    m_session = s;
    // Stays true from here on, so every later failure to open reads as a lost connection.
    m_hadSession = true;
    return s;
}

QString X11DisplayServer::failureOf(const Session &session, const QString &what) const
{
    // A broken connection explains the failure better than the request-specific text, so it takes
    // precedence.
    return session.connection->broken() ? lostConnection() : what;
}

PlatformError X11DisplayServer::failureOf(const Session &session, PlatformError error) const
{
    if (session.connection->broken())
        return PlatformError{PlatformError::Kind::noConnection, lostConnection()};
    return error;
}

// Reads one pixel at the root's origin with all planes; no reply means the server refused the read
// or the connection is gone, and failureOf tells the two apart.
ScreenAccess X11DisplayServer::access()
{
    QString failure;
    const auto s = session(&failure);
    if (!s)
        return {false, failure};
    XcbConnection &x = *s->connection;
    xcb_connection_t *c = x.get();
    const auto probe = xcbAsk<xcb_get_image_reply_t>(
        c, xcb_get_image_reply,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), 0, 0, 1, 1, ~0u));
    if (!probe) {
        return {false,
                failureOf(*s, QCoreApplication::translate(
                                  "PlatformError",
                                  "The X server does not let this program read the screen."))};
    }
    return {true, {}};
}

std::vector<ScreenInfo> X11DisplayServer::screens()
{
    const auto s = session();
    if (!s)
        return {};
    XcbConnection &x = *s->connection;
    xcb_connection_t *c = x.get();
    std::vector<ScreenInfo> result;
    if (s->randr15) {
        const auto monitors = xcbAsk<xcb_randr_get_monitors_reply_t>(
            c, xcb_randr_get_monitors_reply, xcb_randr_get_monitors(c, x.root(), 1));
        if (monitors) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(monitors.reply.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                ScreenInfo screen;
                // The monitor's name atom serves as its id, and the atom's text as its name.
                screen.id = it.data->name;
                screen.name = x.atomName(it.data->name);
                screen.nativeFrame = Rect(it.data->x, it.data->y, it.data->width, it.data->height);
                screen.nativeVisibleFrame = screen.nativeFrame;
                screen.primary = it.data->primary;
                if (!screen.nativeFrame.isEmpty())
                    result.push_back(screen);
            }
        }
    }
    // One screen covering the root stands in when RandR is missing, too old or lists nothing
    // usable.
    if (result.empty()) {
        ScreenInfo whole;
        whole.id = 1;
        whole.name = QStringLiteral("screen");
        whole.nativeFrame = Rect(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels);
        whole.nativeVisibleFrame = whole.nativeFrame;
        whole.primary = true;
        result.push_back(whole);
    }
    // rotate(begin, primary, primary + 1) moves the first primary-marked screen to the front and
    // keeps the rest in order, e.g. [A, B*, C] becomes [B, A, C]; with none marked, the first
    // screen is made primary.
    const auto primary = std::find_if(result.begin(), result.end(),
                                      [](const ScreenInfo &screen) { return screen.primary; });
    if (primary == result.end())
        result.front().primary = true;
    else
        std::rotate(result.begin(), primary, primary + 1);

    // Scale and the area free of panels come from Qt's screens, which know the session's
    // scaling; they are matched by name, else by their top-left corner.
    background::runOnGuiThreadAndWait([&result] {
        // Under another Qt platform the names and places would not be X's, so native frames and
        // scale 1 are kept.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        for (ScreenInfo &screen : result) {
            for (QScreen *qt : QGuiApplication::screens()) {
                const bool sameName = qt->name() == screen.name;
                const bool samePlace =
                    qt->geometry().topLeft() == screen.nativeFrame.origin.toQt().toPoint();
                // The first Qt screen that matches by name or by top-left corner settles the
                // screen, and the break stops the search.
                if (!sameName && !samePlace)
                    continue;
                const double dpr = qt->devicePixelRatio();
                // A non-positive or non-finite ratio would corrupt the visible frame, so it falls
                // back to 1.
                screen.scale = dpr > 0 && std::isfinite(dpr) ? dpr : 1.0;
                const QRect available = qt->availableGeometry();
                // The available geometry is in Qt's logical units: its corner is converted by the
                // screen, and its size is multiplied by scale, e.g. 1920×1040 at scale 2 gives
                // 3840×2080 native, which is then clipped to the frame.
                const Point origin = screen.nativeFromPoint(Point::fromQt(available.topLeft()));
                screen.nativeVisibleFrame = Rect(origin, Size(available.width() * screen.scale,
                                                              available.height() * screen.scale))
                                                .intersection(screen.nativeFrame);
                // An available area that misses the frame entirely leaves the visible frame as the
                // whole screen.
                if (screen.nativeVisibleFrame.isEmpty())
                    screen.nativeVisibleFrame = screen.nativeFrame;
                break;
            }
        }
    });
    return result;
}

namespace {

// The managed windows' ids, front first.
std::vector<uint32_t> managedWindowIds(XcbConnection &x)
{
    // The stacking order is preferred, the plain client list comes next, and the root's children
    // are used only when both are empty.
    std::vector<uint32_t> ids = x11::windowList(x, "_NET_CLIENT_LIST_STACKING");
    if (ids.empty())
        ids = x11::windowList(x, "_NET_CLIENT_LIST");
    if (ids.empty()) {
        // Without a window manager the root's children, bottom to top, are the windows.
        xcb_connection_t *c = x.get();
        const auto tree =
            xcbAsk<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, x.root()));
        if (tree) {
            const xcb_window_t *children = xcb_query_tree_children(tree.reply.get());
            ids.assign(children, children + xcb_query_tree_children_length(tree.reply.get()));
        }
    }
    // The stacking list runs bottom to top; callers want the front first.
    std::reverse(ids.begin(), ids.end());
    return ids;
}

std::vector<WindowInfo> described(XcbConnection &x, const std::vector<uint32_t> &ids)
{
    std::vector<WindowInfo> result;
    // Windows the reader cannot describe, such as ones closed in the meantime, are dropped, so the
    // result may be shorter than ids.
    for (auto &info : XcbWindowReader(x).describe(ids)) {
        if (info)
            result.push_back(std::move(*info));
    }
    return result;
}

} // namespace

std::vector<WindowInfo> X11DisplayServer::windows()
{
    const auto s = session();
    if (!s)
        return {};
    return described(*s->connection, managedWindowIds(*s->connection));
}

std::vector<WindowInfo>
X11DisplayServer::windowsOwnedBy(const std::function<bool(const WindowOwner &)> &keep)
{
    const auto s = session();
    if (!s)
        return {};
    XcbConnection &x = *s->connection;
    const std::vector<uint32_t> ids = managedWindowIds(x);
    // owners is read by the same index as ids, one entry per id, and an empty entry means the
    // owner is unknown and the window is not kept.
    const auto owners = XcbWindowReader(x).owners(ids);
    std::vector<uint32_t> kept;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (owners[i] && keep(*owners[i]))
            kept.push_back(ids[i]);
    }
    return described(x, kept);
}

std::optional<WindowInfo> X11DisplayServer::describeWindow(uint32_t id)
{
    const auto s = session();
    if (!s || id == 0)
        return std::nullopt;
    // The one-element request gives a one-element answer; front() is empty when the window could
    // not be described.
    return XcbWindowReader(*s->connection).describe({id}).front();
}

std::optional<WindowOwner> X11DisplayServer::windowOwner(uint32_t id)
{
    const auto s = session();
    if (!s || id == 0)
        return std::nullopt;
    return XcbWindowReader(*s->connection).owners({id}).front();
}

uint32_t X11DisplayServer::activeWindow()
{
    const auto s = session();
    if (!s)
        return 0;
    // The property is read as a window list, and its first entry is the active window; without the
    // property, 0 is returned.
    const auto ids = x11::windowList(*s->connection, "_NET_ACTIVE_WINDOW");
    return ids.empty() ? 0 : ids.front();
}

bool X11DisplayServer::providesWindowPixmaps()
{
    const auto s = session();
    if (!s || !s->composite)
        return false;
    // Both the extension and a running compositor (the owner of the compositing selection) are
    // required.
    return x11::compositorOwner(*s->connection) != XCB_WINDOW_NONE;
}

namespace x11 {

void drawCursor(XcbConnection &x, QImage &image, Point imageOrigin)
{
    xcb_connection_t *c = x.get();
    const auto cursor = xcbAsk<xcb_xfixes_get_cursor_image_reply_t>(
        c, xcb_xfixes_get_cursor_image_reply, xcb_xfixes_get_cursor_image(c));
    // A cursor of zero size is skipped along with a missing reply.
    if (!cursor || cursor->width == 0 || cursor->height == 0)
        return;
    const int length = xcb_xfixes_get_cursor_image_cursor_image_length(cursor.reply.get());
    // The reply must hold width × height pixels before the QImage below reads them.
    if (length < int(cursor->width) * int(cursor->height))
        return;
    // The cursor's pixels are premultiplied ARGB, as QImage keeps them.
    const QImage sprite(reinterpret_cast<const uchar *>(
                            xcb_xfixes_get_cursor_image_cursor_image(cursor.reply.get())),
                        cursor->width, cursor->height, cursor->width * 4,
                        QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The sprite goes at the pointer minus its hotspot, moved into image coordinates; e.g. pointer
    // (500,300), hotspot (4,2), origin (400,200) gives (96,98).
    painter.drawImage(
        QPointF(cursor->x - cursor->xhot - imageOrigin.x, cursor->y - cursor->yhot - imageOrigin.y),
        sprite);
}

Result<Rect, PlatformError> rootArea(XcbConnection &x, const Rect &nativeRect)
{
    // Finiteness is checked first because clipToRoot converts to whole pixels.
    if (!isFinite(nativeRect))
        return notARectangle();
    const Rect area = clipToRoot(x, nativeRect);
    if (area.isNull())
        return PlatformError{PlatformError::Kind::invalidArea,
                             QCoreApplication::translate(
                                 "PlatformError", "The area to capture lies outside the screen.")};
    return area;
}

} // namespace x11

Result<QImage, PlatformError> X11DisplayServer::grabArea(const Rect &nativeRect, bool includeCursor)
{
    QImage image;
    // Both branches give the image pixels of its own, so the result stays valid after lendArea
    // returns.
    auto lent = lendArea(nativeRect, includeCursor, [&](const QImage &view) {
        // An image of its own, opaque unless the root keeps alpha.
        image = view.format() == QImage::Format_ARGB32_Premultiplied
                    ? view.copy()
                    : view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    });
    if (!lent)
        return lent.error();
    // A lend that succeeded but left a null image means the copy or conversion could not allocate.
    if (image.isNull())
        return PlatformError{PlatformError::Kind::failed,
                             QCoreApplication::translate(
                                 "PlatformError", "There is not enough memory for the capture.")};
    return image;
}

void X11DisplayServer::releaseGrabBuffers()
{
    // The session is copied under the lock and released outside it, so the lock is not held while
    // buffers are freed.
    std::shared_ptr<Session> s;
    {
        // No new connection is made for this: without a session there is nothing to let go.
        const std::lock_guard lock(m_mutex);
        s = m_session;
    }
    if (!s)
        return;
    s->reader->releaseBuffers();
    if (s->composer)
        s->composer->releaseBuffers();
}

Result<Done, PlatformError>
X11DisplayServer::lendArea(const Rect &nativeRect, bool includeCursor,
                           const std::function<void(const QImage &view)> &use)
{
    QString failure;
    const auto s = session(&failure);
    if (!s)
        return PlatformError{PlatformError::Kind::noConnection, failure};
    XcbConnection &x = *s->connection;
    const auto area = x11::rootArea(x, nativeRect);
    if (!area)
        return area.error();
    const Rect &a = area.value();
    // Without XFixes the cursor is left out silently rather than failing the grab.
    const bool cursor = includeCursor && s->xfixes;
    // Only a grab that hid our windows sees what a compositor left of them.
    const QRegion leftovers = hidden() ? m_frames->leftovers(a.toQt().toAlignedRect()) : QRegion();
    auto lent =
        s->reader->lend(x.root(), int(a.minX()), int(a.minY()), int(a.width()), int(a.height()),
                        x.screen()->root_depth, [&](QImage &view) {
                            // Drawn straight into the grabbed pixels: no frame copy.
                            X11CompositorFrames::cover(view, a.origin.toQt().toPoint(), leftovers);
                            if (cursor)
                                x11::drawCursor(x, view, a.origin);
                            use(view);
                        });
    if (!lent)
        return failureOf(*s, lent.error());
    return Done{};
}

Result<QImage, PlatformError>
X11DisplayServer::grabAreaWithout(const Rect &nativeRect, const std::vector<uint32_t> &leftOut,
                                  bool includeCursor)
{
    QString failure;
    const auto s = session(&failure);
    if (!s)
        return PlatformError{PlatformError::Kind::noConnection, failure};
    if (!isFinite(nativeRect))
        return notARectangle();
    XcbConnection &x = *s->connection;
    xcb_connection_t *c = x.get();
    const Rect area = clipToRoot(x, nativeRect);
    if (area.isNull())
        return PlatformError{PlatformError::Kind::invalidArea,
                             QCoreApplication::translate(
                                 "PlatformError", "The area to capture lies outside the screen.")};
    // The size is checked before allocating, so an oversized area fails with its own message
    // instead of as an allocation failure.
    if (!XcbImageReader::withinLimit(int(area.width()), int(area.height())))
        return PlatformError{
            PlatformError::Kind::invalidArea,
            QCoreApplication::translate("PlatformError", "The area to capture is too large.")};
    QImage result(int(area.width()), int(area.height()), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return PlatformError{PlatformError::Kind::failed,
                             QCoreApplication::translate(
                                 "PlatformError", "There is not enough memory for the capture.")};
    // Black remains wherever neither the wallpaper nor a window paints.
    result.fill(Qt::black);

    const auto tree =
        xcbAsk<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, x.root()));
    if (!tree)
        return failureOf(
            *s, PlatformError{PlatformError::Kind::failed,
                              QCoreApplication::translate(
                                  "PlatformError", "The X server did not list its windows.")});
    const xcb_window_t *children = xcb_query_tree_children(tree.reply.get());
    const int count = xcb_query_tree_children_length(tree.reply.get());
    struct Shown {
        xcb_window_t id;
        Rect outer;
        Rect part;
        uint8_t depth;
    };
    // The root's children come bottom to top, the order to paint them in.
    std::vector<Shown> shown;
    // Where no window hides the desktop: windows of 32 bits may let it show through.
    QRegion desktop(area.toQt().toAlignedRect());
    for (int i = 0; i < count; ++i) {
        const xcb_window_t child = children[i];
        // leftOut is matched against the root's children, so it has to hold those ids, such as
        // window-manager frames, rather than client windows.
        if (std::find(leftOut.begin(), leftOut.end(), child) != leftOut.end())
            continue;
        const auto attributes = xcbAsk<xcb_get_window_attributes_reply_t>(
            c, xcb_get_window_attributes_reply, xcb_get_window_attributes(c, child));
        // Unmapped windows and input-only windows have no pixels to draw.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
            continue;
        const auto outer = x11::outerRect(x, child);
        if (!outer)
            continue;
        // part is in root coordinates and limits the read to the area being captured.
        const Rect part = outer->intersection(area);
        if (part.isEmpty())
            continue;
        const auto geometry =
            xcbAsk<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, xcb_get_geometry(c, child));
        if (!geometry)
            continue;
        shown.push_back({child, *outer, part, geometry->depth});
        // Windows of depth 32 may have transparent pixels, so their parts stay in the desktop
        // region and get wallpaper beneath them.
        if (geometry->depth != 32)
            desktop -= part.toQt().toAlignedRect();
    }
    // The compositor draws the wallpaper under the windows; the pixmaps hold none of it.
    xcbRootWallpaper::paint(x, *s->reader, result, area.origin.toQt().toPoint(), desktop);
    QPainter painter(&result);
    for (const Shown &window : shown) {
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        // A window whose pixmap cannot be named, for example one that went away after the tree was
        // read, is skipped and leaves wallpaper or black behind.
        if (!x.check(xcb_composite_name_window_pixmap_checked(c, window.id, pixmap)))
            continue;
        // named keeps the pixmap for the rest of this iteration, through the read below.
        const x11::NamedPixmap named{x, pixmap};
        // Pixmap coordinates start at the window's outer corner; outer at (100,50) with part at
        // (120,50) reads from (20,0).
        const auto pixels =
            s->reader->read(pixmap, int(window.part.minX() - window.outer.minX()),
                            int(window.part.minY() - window.outer.minY()), int(window.part.width()),
                            int(window.part.height()), window.depth);
        if (pixels)
            painter.drawImage(
                QPointF(window.part.minX() - area.minX(), window.part.minY() - area.minY()),
                pixels.value());
    }
    // The painter is ended before drawCursor opens its own painter on the same image.
    painter.end();
    if (includeCursor && s->xfixes)
        x11::drawCursor(x, result, area.origin);
    return result;
}

Result<QImage, PlatformError> X11DisplayServer::grabWindow(const WindowInfo &window,
                                                           bool includeCursor)
{
    QString failure;
    const auto s = session(&failure);
    if (!s)
        return PlatformError{PlatformError::Kind::noConnection, failure};
    if (!s->composite)
        return PlatformError{PlatformError::Kind::unsupported,
                             QCoreApplication::translate(
                                 "PlatformError", "The X server has no Composite extension.")};
    XcbConnection &x = *s->connection;
    xcb_connection_t *c = x.get();
    // The frame is preferred when known, so the picture includes the window manager's decorations.
    const xcb_window_t target = window.frameId ? window.frameId : window.id;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // On failure, check puts the server's error text into failure, which failureOf replaces when
    // the connection broke.
    if (!x.check(xcb_composite_name_window_pixmap_checked(c, target, pixmap), &failure))
        return failureOf(*s, PlatformError{PlatformError::Kind::failed, failure});
    const x11::NamedPixmap named{x, pixmap};
    const auto geometry =
        xcbAsk<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, xcb_get_geometry(c, pixmap));
    if (!geometry)
        return failureOf(
            *s, PlatformError{PlatformError::Kind::failed,
                              QCoreApplication::translate(
                                  "PlatformError", "The window's picture could not be read.")});
    auto image = s->reader->read(pixmap, 0, 0, geometry->width, geometry->height, geometry->depth);
    if (image && includeCursor && s->xfixes)
        x11::drawCursor(x, image.value(), window.nativeFrame.origin);
    return image;
}

} // namespace vintrel
