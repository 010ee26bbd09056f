#pragma once

#include "Foundation/Result.h"

#include <QString>

#include <optional>

namespace vintrel {

// What an install tree's "bundle.json" says of the program in it.
struct BundleInfo {
    QString identifier;
    QString version;
};

// The program as `cmake --install` lays it out: a folder holding "bin/vintrel" (the launcher),
// "libexec/vintrel/vintrel" (the program it starts) and "bundle.json". The running program's tree
// is the folder above its executable's "bin". Everything here reads the file system without
// changing it, from any thread.
namespace installtree {

inline constexpr qint64 maximumBundleBytes = 64 * 1024;

// A real folder (not a link) with "bin/vintrel", "libexec/vintrel/vintrel" and "bundle.json"
// in it: a tree missing the program would install a launcher that cannot start anything.
bool isTree(const QString &folder);
// The first tree inside `folder`, depth-first: the entries of a folder in name order, an
// entry that is a tree before any tree deeper down, never inside a tree found nor through a
// link. Hidden entries count.
std::optional<QString> find(const QString &folder);
// "bundle.json" of `tree`, decoded strictly: at most 64 KiB, an object with the texts
// "identifier" and "version". The error says what was wrong.
Result<BundleInfo, QString> readBundle(const QString &tree);
// The tree around `executable` when it lies in the tree's "bin" and the tree's bundle names
// `identifier`.
std::optional<QString> treeOfExecutable(const QString &executable, const QString &identifier);
// Whether everything under `root` is a folder, a file, or a link whose target lies inside
// `root` (as written and, when it exists, once resolved): no device, FIFO or socket.
bool isSelfContained(const QString &root);
// Makes `root` and everything under it (never through a link) writable by its owner alone:
// every folder open to its owner, group and other write bits cleared. False, with part of it
// done, when an entry is not ours, not a folder, file or link, or cannot be changed.
bool restrictToOwner(const QString &root);
// The bytes everything under `root` takes as written: the sizes of its files, folders and
// links, never through a link; what cannot be read counts as nothing.
qint64 writtenBytes(const QString &root);
// Removes `root` and everything under it, folders closed to their owner included.
void remove(const QString &root);

} // namespace installtree

} // namespace vintrel
