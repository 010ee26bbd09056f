#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"

#include <QString>
#include <QStringList>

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

} // namespace vintrel::desktopEntry
