#pragma once

#include "Foundation/Result.h"
#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIError.h"

#include <QString>

#include <atomic>
#include <functional>

namespace vintrel {

// Copies a complete model found elsewhere into the install folder, file by file, in catalogue
// order. Synchronous and blocking: run it on a worker thread, never the GUI thread. Progress
// and cancellation are the caller's: `progress` is called on the copying thread with the
// fraction done (0 … 1, only growing), and `cancelled` is polled before each file and each
// 4 MiB chunk.
//
// A file already in place at its exact size (a real file, not a link) is skipped. Every other
// file is cloned where the file system can share its data (FICLONE), else copied in 4 MiB
// chunks (in the kernel where it can, else in small reads and writes through one buffer),
// into a new temporary file beside it that is then renamed over the destination, so a link at
// the destination is replaced and never written through, and a stopped copy leaves no partial
// file. Files finished before an error or cancellation stay.
namespace LocalAIInstallCopy {

using Progress = std::function<void(double fraction)>;

constexpr qint64 chunkSize = 4 * 1024 * 1024;

// From `from` (a folder holding a complete model; its files may be links) into `to` (the
// install folder, which must exist). Fails with `wrongSize` when a copied file does not end at
// its catalogue size (the wrong file is removed), `cancelled`, or `fileFailed`.
Result<Done, LocalAIError> copy(const LocalAICatalog &catalog, const QString &from,
                                const QString &to, const Progress &progress,
                                const std::atomic<bool> &cancelled);

// Copies one file (links in `from` followed) to `to` as above; `onWritten` receives the
// running total of bytes written. Returns the bytes written.
Result<qint64, LocalAIError> copyFile(const QString &from, const QString &to,
                                      const std::function<void(qint64 written)> &onWritten,
                                      const std::atomic<bool> &cancelled);

} // namespace LocalAIInstallCopy

} // namespace vintrel
