#pragma once

#include "Intelligence/Model/LocalAICatalog.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

namespace vintrel {

// Looks for a complete copy of the on-device model elsewhere on this computer, cheapest place
// first: a fixed list of folders (model hub caches, other programs' model folders, this
// program's own data folders), then the file-name index (`locate`), then bounded walks of
// likely folders. Whether a place holds a complete copy is the catalogue's decision; a copy is
// taken only when it is not the own install folder (compared by real path) and nobody but its
// owner or root can change it.
//
// Synchronous and blocking, touching no shared state: run it on a worker thread. `cancelled`
// is polled before every candidate, root and walked entry, and while `locate` runs; once it
// is set the search answers nothing. Nothing is reported: every failure only removes
// candidates.
namespace LocalAIScanner {

struct WalkRoot {
    QString path;
    int depth = 0; // the deepest level examined; a child of the root is level 1
    // A folder of application sandboxes: at level 1 only model-related names are entered.
    bool containers = false;

    bool operator==(const WalkRoot &) const = default;
};

struct Options {
    // The file-name index, run by fixed path with an argument list (no shell).
    QString locateProgram = QStringLiteral("/usr/bin/locate");
    // How long `locate` may run, in seconds, and how much of its output is read.
    double locateLimit = 8.0;
    qint64 locateOutputLimit = 1024 * 1024;
};

std::optional<QString> firstInstall(const LocalAICatalog &catalog, const QString &excluding,
                                    const std::atomic<bool> &cancelled,
                                    const Options &options = {});

// The fixed candidate folders, in order; they need not exist.
QStringList seedCandidates(const LocalAICatalog &catalog);
// What the index knows: folders named like the model folder, and weights and tokenizer files
// of exactly their catalogue sizes, in the index's order, each once.
QStringList indexHits(const LocalAICatalog &catalog, const Options &options,
                      const std::atomic<bool> &cancelled);
// The output lines of `locate -b -e` for exact base names; nothing on any failure. The tool
// is stopped when it runs too long, has written enough, or the search is cancelled; what it
// wrote by then is used.
QStringList locate(const QStringList &names, const Options &options,
                   const std::atomic<bool> &cancelled);
// The folders to walk with their depths, those that exist, in order.
std::vector<WalkRoot> walkRoots();
// Walks one root without following folder links; the first complete copy whose real path is
// not `skip`, or nothing.
std::optional<QString> walk(const LocalAICatalog &catalog, const WalkRoot &root,
                            const QString &skip, const std::atomic<bool> &cancelled);

// Real path: "." and ".." removed and links resolved (as far as the path exists).
QString canonical(const QString &path);
// Whether a sandbox container's name suggests models.
bool isInteresting(const QString &name);
// Names the walk never enters or examines.
const QSet<QString> &skipNames();

} // namespace LocalAIScanner

} // namespace vintrel
