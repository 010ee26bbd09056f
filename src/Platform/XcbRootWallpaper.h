#pragma once

#include "Platform/XcbConnection.h"
#include "Platform/XcbImageReader.h"

#include <QImage>
#include <QPoint>
#include <QRegion>

namespace vintrel {

// The wallpaper that a compositor draws where no window lies, for pictures composed from the
// windows' own pixmaps, which hold no desktop.
//
// Compositors of the xcompmgr line (picom among them) draw the picture that the root's
// _XROOTPMAP_ID names (as feh, nitrogen and most desktops set it), else its _XSETROOT_ID,
// repeated from the root's top-left corner. A name that leads to no picture of the root's
// depth (the one-bit placeholder that xsetroot leaves) gives no wallpaper here: such a
// compositor draws none either.
namespace xcbRootWallpaper {

// Paints the wallpaper into `image` (32 bits a pixel), which holds the root pixels from `origin`
// on, within `region` (root pixels); leaves the image as it was where there is none or it cannot be
// read. Any thread.
void paint(XcbConnection &x, XcbImageReader &reader, QImage &image, const QPoint &origin,
           const QRegion &region);

} // namespace xcbRootWallpaper

} // namespace vintrel
