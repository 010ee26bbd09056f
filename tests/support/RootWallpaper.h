#pragma once

// A wallpaper on the root window, set as wallpaper programs set it, for tests of what a
// compositor draws as the desktop.

#include "Platform/XcbConnection.h"

#include <QRect>
#include <QRgb>
#include <QSize>

#include <cstdlib>
#include <utility>
#include <vector>

namespace vintrel::testing {

// A picture of solid rectangles on the root window for as long as it lives; the server's own
// background comes back afterwards.
class RootWallpaper {
public:
    enum class Announced {
        // Named by _XROOTPMAP_ID and ESETROOT_PMAP_ID, as feh and nitrogen leave it, which
        // compositors draw as the desktop, repeated from the root's corner.
        asRootPixmap,
        // As xsetroot and ImageMagick's `display -window root` leave it: _XSETROOT_ID names a
        // one-pixel, one-bit placeholder, which a compositor that takes it for the picture
        // cannot draw.
        asSetrootPlaceholder,
    };
    struct Fill {
        QRect place; // in the picture
        QRgb colour;
    };

    // A picture of `size` (the root's when empty) painted with `fills` in order, over black.
    RootWallpaper(XcbConnection &x, std::vector<Fill> fills, Announced how, QSize size = {})
        : m_x(x), m_fills(std::move(fills)),
          m_size(size.isEmpty() ? QSize(x.screen()->width_in_pixels, x.screen()->height_in_pixels)
                                : size)
    {
        xcb_connection_t *c = x.get();
        m_picture = xcb_generate_id(c);
        xcb_create_pixmap(c, x.screen()->root_depth, m_picture, x.root(), uint16_t(m_size.width()),
                          uint16_t(m_size.height()));
        const xcb_gcontext_t gc = xcb_generate_id(c);
        const uint32_t black[] = {0};
        xcb_create_gc(c, gc, m_picture, XCB_GC_FOREGROUND, black);
        const xcb_rectangle_t all{0, 0, uint16_t(m_size.width()), uint16_t(m_size.height())};
        xcb_poly_fill_rectangle(c, m_picture, gc, 1, &all);
        for (const Fill &fill : m_fills) {
            const uint32_t colour[] = {fill.colour & 0xffffffu};
            xcb_change_gc(c, gc, XCB_GC_FOREGROUND, colour);
            const xcb_rectangle_t place{int16_t(fill.place.x()), int16_t(fill.place.y()),
                                        uint16_t(fill.place.width()),
                                        uint16_t(fill.place.height())};
            xcb_poly_fill_rectangle(c, m_picture, gc, 1, &place);
        }
        xcb_free_gc(c, gc);
        const uint32_t background[] = {m_picture};
        xcb_change_window_attributes(c, x.root(), XCB_CW_BACK_PIXMAP, background);
        if (how == Announced::asRootPixmap) {
            for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"})
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, x.root(), x.atom(name),
                                    XCB_ATOM_PIXMAP, 32, 1, &m_picture);
        } else {
            m_placeholder = xcb_generate_id(c);
            xcb_create_pixmap(c, 1, m_placeholder, x.root(), 1, 1);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, x.root(), x.atom("_XSETROOT_ID"),
                                XCB_ATOM_PIXMAP, 32, 1, &m_placeholder);
        }
        xcb_clear_area(c, 0, x.root(), 0, 0, 0, 0);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    // One colour over the whole root.
    RootWallpaper(XcbConnection &x, QRgb colour, Announced how)
        : RootWallpaper(
              x, {{QRect(0, 0, x.screen()->width_in_pixels, x.screen()->height_in_pixels), colour}},
              how)
    {
    }

    ~RootWallpaper()
    {
        xcb_connection_t *c = m_x.get();
        for (const char *name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID", "_XSETROOT_ID"})
            xcb_delete_property(c, m_x.root(), m_x.atom(name));
        // None brings back the root's default background.
        const uint32_t background[] = {XCB_BACK_PIXMAP_NONE};
        xcb_change_window_attributes(c, m_x.root(), XCB_CW_BACK_PIXMAP, background);
        xcb_clear_area(c, 0, m_x.root(), 0, 0, 0, 0);
        xcb_free_pixmap(c, m_picture);
        if (m_placeholder)
            xcb_free_pixmap(c, m_placeholder);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    RootWallpaper(const RootWallpaper &) = delete;
    RootWallpaper &operator=(const RootWallpaper &) = delete;

    // The picture's colour at a root pixel, the picture repeated from the root's corner.
    QRgb colourAt(int x, int y) const
    {
        const QPoint inPicture(x % m_size.width(), y % m_size.height());
        QRgb colour = 0;
        for (const Fill &fill : m_fills) {
            if (fill.place.contains(inPicture))
                colour = fill.colour;
        }
        return colour & 0xffffffu;
    }

private:
    XcbConnection &m_x;
    std::vector<Fill> m_fills;
    QSize m_size;
    xcb_pixmap_t m_picture = 0;
    xcb_pixmap_t m_placeholder = 0;
};

} // namespace vintrel::testing
