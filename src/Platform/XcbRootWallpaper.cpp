#include "Platform/XcbRootWallpaper.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <optional>

namespace vintrel::xcbRootWallpaper {

namespace {

struct Picture {
    xcb_pixmap_t pixmap = XCB_NONE;
    QSize size;
};

// The picture the compositor takes for the wallpaper: the first of the root's properties that
// names one, if it is a picture it can draw.
std::optional<Picture> picture(XcbConnection &x)
{
    xcb_connection_t *c = x.get();
    xcb_pixmap_t named = XCB_NONE;
    for (const char *property : {"_XROOTPMAP_ID", "_XSETROOT_ID"}) {
        const auto value = xcbAsk<xcb_get_property_reply_t>(
            c, xcb_get_property_reply,
            xcb_get_property(c, 0, x.root(), x.atom(property), XCB_ATOM_PIXMAP, 0, 1));
        if (value && value->format == 32 &&
            xcb_get_property_value_length(value.reply.get()) >= int(sizeof named)) {
            std::memcpy(&named, xcb_get_property_value(value.reply.get()), sizeof named);
            if (named != XCB_NONE)
                break;
        }
    }
    if (named == XCB_NONE)
        return std::nullopt;
    // A picture freed since (its setter went) answers with an error, and one of another
    // depth cannot be drawn on the screen: neither is drawn.
    const auto geometry =
        xcbAsk<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, xcb_get_geometry(c, named));
    if (!geometry || geometry->depth != x.screen()->root_depth ||
        !XcbImageReader::withinLimit(geometry->width, geometry->height))
        return std::nullopt;
    return Picture{named, QSize(geometry->width, geometry->height)};
}

// The first multiple of `step` at or below `value`.
int tileStart(int value, int step)
{
    const int below = value % step;
    return value - (below < 0 ? below + step : below);
}

// Copies `to`'s size of `from`, from `at` on, into `to` of `image`, opaque: the wallpaper hides
// the desktop whole, whatever the pixels' unused alpha byte holds.
void copyOpaque(const QImage &from, const QPoint &at, QImage &image, const QRect &to)
{
    for (int row = 0; row < to.height(); ++row) {
        const auto *in =
            reinterpret_cast<const uint32_t *>(from.constScanLine(at.y() + row)) + at.x();
        auto *out = reinterpret_cast<uint32_t *>(image.scanLine(to.y() + row)) + to.x();
        for (int column = 0; column < to.width(); ++column)
            out[column] = in[column] | 0xff000000u;
    }
}

} // namespace

void paint(XcbConnection &x, XcbImageReader &reader, QImage &image, const QPoint &origin,
           const QRegion &region)
{
    if (region.isEmpty())
        return;
    const auto wallpaper = picture(x);
    if (!wallpaper)
        return;
    const uint8_t depth = x.screen()->root_depth;
    const QRect bounds = region.boundingRect();
    const QPoint tile(tileStart(bounds.x(), wallpaper->size.width()),
                      tileStart(bounds.y(), wallpaper->size.height()));
    const QRect inTile = bounds.translated(-tile);
    if (QRect(QPoint(0, 0), wallpaper->size).contains(inTile)) {
        // One piece of the picture, as a wallpaper of the screen's size always is. A recording
        // takes this for every frame: the pixels go straight from the shared segment into the
        // image, without a frame-sized image between that would be allocated and copied anew.
        const QRect inImage = image.rect();
        (void)reader.lend(wallpaper->pixmap, inTile.x(), inTile.y(), inTile.width(),
                          inTile.height(), depth, [&](QImage &view) {
                              for (const QRect &rect : region) {
                                  const QRect to = rect.translated(-origin) & inImage;
                                  if (!to.isEmpty())
                                      copyOpaque(view, to.topLeft() + origin - bounds.topLeft(),
                                                 image, to);
                              }
                          });
        return;
    }
    // A smaller picture repeats. Only as much of it is read as the root can show: beyond the
    // root's size it never repeats.
    const int width = std::min<int>(wallpaper->size.width(), x.screen()->width_in_pixels);
    const int height = std::min<int>(wallpaper->size.height(), x.screen()->height_in_pixels);
    const auto whole = reader.read(wallpaper->pixmap, 0, 0, width, height, depth);
    if (!whole)
        return;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setClipRegion(region.translated(-origin));
    painter.setBrushOrigin(-origin);
    painter.fillRect(bounds.translated(-origin), QBrush(whole.value()));
}

} // namespace vintrel::xcbRootWallpaper
