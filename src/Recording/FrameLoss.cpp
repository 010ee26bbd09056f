/*
 * Keeps one process-wide table of frame loss by recording path, guarded by a mutex, so note and of
 * can be called from any thread.
 */
#include "Recording/FrameLoss.h"

#include <QHash>

#include <mutex>

namespace vintrel {

namespace {

struct Notes {
    std::mutex mutex;
    QHash<QString, FrameLoss> byPath;
};

Notes &notes()
{
    static Notes shared;
    return shared;
}

} // namespace

void FrameLoss::note(const QString &path, FrameLoss loss)
{
    Notes &all = notes();
    const std::lock_guard lock(all.mutex);
    // QHash::insert replaces, so a second note for the same path keeps only the newest loss.
    all.byPath.insert(path, loss);
}

std::optional<FrameLoss> FrameLoss::of(const QString &path)
{
    Notes &all = notes();
    const std::lock_guard lock(all.mutex);
    const auto found = all.byPath.constFind(path);
    return found == all.byPath.constEnd() ? std::nullopt : std::optional<FrameLoss>(*found);
}

} // namespace vintrel
