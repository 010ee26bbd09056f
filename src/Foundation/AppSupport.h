#pragma once

#include <QString>

namespace vintrel {

// The program's folders on disk, named after the product. Folders of earlier releases, named
// "Pelto", are moved to the new name on first access when the new one does not exist yet.
// Every access moves and creates as needed and returns the path even when that failed: the
// caller meets any remaining problem when it uses the folder.
class AppSupport {
public:
    static QString folderName();       // "Vintrel"
    static QString legacyFolderName(); // "Pelto"

    // `$XDG_DATA_HOME/Vintrel`: history, models, backdrop images.
    static QString root();
    // `$XDG_STATE_HOME/Vintrel/Logs`: diagnostic logs and the self-test report.
    static QString logs();
    // `$XDG_CACHE_HOME/Vintrel`: data that can be made again.
    static QString caches();
    // `$XDG_CACHE_HOME/Vintrel/Recordings`: screen recordings and their zoomed exports until
    // the user saves them elsewhere, kept where a logout leaves them (the runtime folder is
    // emptied then). Only its parent is created here: the folder itself is made private by
    // its users (files::ensurePrivateFolder).
    static QString recordings();
    // `$XDG_CONFIG_HOME/Vintrel`: the preferences file.
    static QString config();

private:
    static void migrate(const QString &from, const QString &to);
};

} // namespace vintrel
