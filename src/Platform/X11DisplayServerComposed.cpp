// Grabs of a recording under a compositor: the screen as the compositor shows it, rebuilt from
// the windows' own pixmaps only where windows of ours lie or lay.

#include "Platform/X11CompositorFrames.h"
#include "Platform/X11DisplayServerParts.h"
#include "Platform/XcbRootWallpaper.h"

#include <xcb/composite.h>

#include <QPainter>

#include <algorithm>

namespace vintrel {

namespace {

// How far past a window a compositor's shadow reaches with picom's usual settings (a radius of
// 12 pixels, moved 15 up and left).
constexpr int shadowReach = 24;

// Where the viewable ones of `ids` lie now, in root pixels, borders and shadows included. All
// questions go out before the first answer is read: one round trip for every window.
QRegion placesOf(XcbConnection &x, const std::vector<uint32_t> &ids)
{
    xcb_connection_t *c = x.get();
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    std::vector<xcb_translate_coordinates_cookie_t> places;
    for (const uint32_t id : ids) {
        attributes.push_back(xcb_get_window_attributes(c, id));
        geometries.push_back(xcb_get_geometry(c, id));
        places.push_back(xcb_translate_coordinates(c, id, x.root(), 0, 0));
    }
    QRegion region;
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto attribute = xcbAsk<xcb_get_window_attributes_reply_t>(
            c, xcb_get_window_attributes_reply, attributes[i]);
        const auto geometry =
            xcbAsk<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, geometries[i]);
        const auto place = xcbAsk<xcb_translate_coordinates_reply_t>(
            c, xcb_translate_coordinates_reply, places[i]);
        if (!attribute || !geometry || !place || attribute->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        const int border = geometry->border_width;
        region += QRect(place->dst_x - border, place->dst_y - border, geometry->width + 2 * border,
                        geometry->height + 2 * border)
                      .adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach);
    }
    return region;
}

void fillOpaqueBlack(QImage &image, const QRegion &region)
{
    for (const QRect &rect : region) {
        for (int row = rect.top(); row <= rect.bottom(); ++row) {
            auto *out = reinterpret_cast<uint32_t *>(image.scanLine(row)) + rect.x();
            std::fill(out, out + rect.width(), 0xff000000u);
        }
    }
}

} // namespace

Result<Done, PlatformError>
X11DisplayServer::lendAreaWithout(const Rect &nativeRect, const std::vector<uint32_t> &leftOut,
                                  bool includeCursor, LeftOutTrail &trail,
                                  const std::function<void(const QImage &view)> &use)
{
    QString failure;
    const auto s = session(&failure);
    if (!s)
        return PlatformError{PlatformError::Kind::noConnection, failure};
    XcbConnection &x = *s->connection;
    xcb_connection_t *c = x.get();
    const auto area = x11::rootArea(x, nativeRect);
    if (!area)
        return area.error();
    const Rect &a = area.value();
    const QRect areaRect = a.toQt().toAlignedRect();
    if (!trail.started) {
        // Windows of ours that went just before the series began may still show; the first
        // grab waits (a fraction of a second at most) for the compositor to draw them gone.
        trail.started = true;
        m_frames->awaitFrame();
    }
    trail.covered += placesOf(x, leftOut);
    // Only here does the compositor's picture hold anything of ours.
    const QRegion ours = trail.covered & areaRect;
    const bool cursor = includeCursor && s->xfixes;

    struct Shown {
        xcb_window_t id;
        QRect frame;
        uint8_t depth;
    };
    std::vector<Shown> shown;
    QRegion desktop = ours;
    if (!ours.isEmpty()) {
        // The root's children, bottom to top, the order to paint them in.
        for (const x11::RootChild &child : x11::rootChildren(x)) {
            if (!child.shown ||
                std::find(leftOut.begin(), leftOut.end(), child.id) != leftOut.end())
                continue;
            if (!ours.intersects(child.frame))
                continue;
            shown.push_back({child.id, child.frame, child.depth});
            // Windows of 32 bits may let the desktop show through.
            if (child.depth != 32)
                desktop -= child.frame;
        }
        if (!s->composer)
            s->composer = std::make_unique<XcbImageReader>(x);
    }

    auto lent = s->reader->lend(
        x.root(), areaRect.x(), areaRect.y(), areaRect.width(), areaRect.height(),
        x.screen()->root_depth, [&](QImage &view) {
            if (!ours.isEmpty()) {
                const QPoint origin = areaRect.topLeft();
                // Drawn straight into the grabbed pixels: no frame copy. Black where neither
                // the wallpaper nor a window lies, as a compositor that draws none shows it.
                fillOpaqueBlack(view, desktop.translated(-origin));
                xcbRootWallpaper::paint(x, *s->composer, view, origin, desktop);
                QPainter painter(&view);
                // The windows beneath ours and above them, as the compositor stacks them.
                for (const Shown &window : shown) {
                    const xcb_pixmap_t pixmap = xcb_generate_id(c);
                    if (!x.check(xcb_composite_name_window_pixmap_checked(c, window.id, pixmap)))
                        continue;
                    const x11::NamedPixmap named{x, pixmap};
                    const QRegion inside = ours & window.frame;
                    const QRect part = inside.boundingRect();
                    (void)s->composer->lend(pixmap, part.x() - window.frame.x(),
                                            part.y() - window.frame.y(), part.width(),
                                            part.height(), window.depth, [&](QImage &pixels) {
                                                painter.setClipRegion(inside.translated(-origin));
                                                painter.drawImage(part.topLeft() - origin, pixels);
                                            });
                }
                painter.end();
            }
            if (cursor)
                x11::drawCursor(x, view, a.origin);
            use(view);
        });
    if (!lent)
        return failureOf(*s, lent.error());
    return Done{};
}

} // namespace vintrel
