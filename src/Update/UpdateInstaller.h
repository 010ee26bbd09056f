#pragma once

#include "Foundation/Result.h"
#include "Update/UpdateInstallError.h"

#include <QString>

#include <stop_token>

namespace vintrel {

// Installs a downloaded update archive and starts the script that swaps it in once this
// process has ended. The caller then ends the program; until then nothing installed changed.
//
// The archive must be a zip of an install tree (see installtree) whose bundle names this
// program and `version`. It is unpacked with /usr/bin/unzip into a new "VintrelUpdate-<UUID>"
// folder, mode 0700, beside our own tree, whose folder must be ours and writable by no one
// else. At most `maximumUnpackedBytes` (2 GiB) may land there, counted as written, whatever
// sizes the archive declares. The unpacked contents may hold no device or FIFO and no link
// that leads outside them; what is accepted is made writable by its owner alone.
//
// The relaunch script "pelto-relaunch.sh", created afresh in the private temporary folder,
// waits for this process to end, moves our tree aside and the new one in (moving ours back
// when that fails), starts bin/vintrel of whichever tree stands, and removes the old tree, the
// work folder, the archive (when the swap succeeded) and itself.
//
// Blocking: runs unzip to its end, or until `stop` is requested; call it on a worker thread.
// Every failure removes what it made and leaves the archive where it is.
namespace UpdateInstaller {

struct Setup {
    QString executable;      // empty: the file the user starts the program by
    QString identifier;      // empty: this build's identifier
    QString temporaryFolder; // empty: the private temporary folder
    qint64 processId = 0;    // the process to wait for; 0: this one
    QString unzip = QStringLiteral("/usr/bin/unzip");
    QString bash = QStringLiteral("/bin/bash");
    qint64 maximumUnpackedBytes = qint64(2) << 30;
    // Asked to stop (the program quits): unzip is killed within moments and the unpacking
    // folder removed, and the install fails with `unpackFailed`.
    std::stop_token stop;
};

[[nodiscard]] Result<Done, UpdateInstallError>
installAndRelaunch(const QString &archive, const QString &version, const Setup &setup = {});

// The paths the relaunch script works on.
struct ScriptPaths {
    qint64 processId = 0;
    QString installed;   // our tree
    QString replacement; // the new tree, inside `work`
    QString aside;       // where our tree waits until the new one is in place
    QString work;        // the unpacking folder
    QString archive;
    QString script;
};
// The script's text; its lines end in line feeds except the last.
QString scriptText(const ScriptPaths &paths);
// `text` in single quotes for the shell, each single quote inside written as '\''.
QString shell(const QString &text);

} // namespace UpdateInstaller

} // namespace vintrel
