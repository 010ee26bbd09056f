#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <stop_token>

namespace vintrel::desktopEntry {

// The URL schemes the program handles, as MIME types of the desktop's handler table.
QStringList schemeHandlerTypes(); // x-scheme-handler/vintrel, x-scheme-handler/pelto

// The text of our desktop entry, starting the program at `executable` (an absolute path,
// quoted as the desktop entry format asks) with the URL it is opened with. The autostart form
// starts it without a URL.
QString text(const QString &executable, bool autostart = false);
// `executable` as one argument of an Exec line: quoted and escaped where needed.
QString execArgument(const QString &executable);

// `$XDG_DATA_HOME/applications/vintrel.desktop`.
QString applicationsEntryPath();
// Writes our entry for `executable` to applicationsEntryPath() when it is missing or names
// another path, and then, in the background, makes it the handler of each of our schemes that
// has no handler yet (through /usr/bin/xdg-mime). Failures are only logged: the program runs
// without the schemes.
void installSchemeHandlers(const QString &executable);

// The pixel sizes of the application icon in the hicolor theme (the install rule of the build
// lays out the same ones).
inline constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// `$XDG_DATA_HOME/icons/hicolor`: the user's own part of the theme every desktop falls back on.
QString iconThemeFolder();
// Puts the application icon where the entry's `Icon=vintrel` is looked up: `svg` as
// scalable/apps/vintrel.svg and, for each of iconSizes, `render(size)` (a size × size image) as
// <size>x<size>/apps/vintrel.png under iconThemeFolder(). Nothing is drawn or written while the
// theme already holds this icon. Failures are only logged: menus then show a generic icon.
// Blocking file work (each file reaches the disk): call it off the GUI thread; it stops between
// files once `stop` is requested.
void installIcon(const QByteArray &svg, const std::function<QImage(int size)> &render,
                 std::stop_token stop = {});

} // namespace vintrel::desktopEntry
