/*
 * Takes and queries whole-file POSIX write locks, keeping a set of held paths behind one mutex so
 * that a path this process holds is never opened again. tryAcquire records a path only after fcntl
 * grants the lock, the destructor closes the descriptor and forgets the path under the same mutex,
 * and holder answers from the set before asking the kernel.
 */
#include "Platform/InstanceLock.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <unistd.h>

namespace vintrel {

namespace {

// The paths this process holds: asked again, they read as held and are never reopened.
std::mutex heldMutex;
std::set<QString> &heldPaths()
{
    static std::set<QString> paths;
    return paths;
}

struct flock wholeFile(short type)
{
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    // A length of zero covers the file from its start to its end, however far it grows.
    range.l_len = 0;
    return range;
}

} // namespace

InstanceLock::InstanceLock(QString path, int descriptor)
    : m_path(std::move(path)), m_descriptor(descriptor)
{
}

InstanceLock::~InstanceLock()
{
    const std::lock_guard guard(heldMutex);
    ::close(m_descriptor); // drops the lock
    heldPaths().erase(m_path);
}

std::unique_ptr<InstanceLock> InstanceLock::tryAcquire(const QString &path, bool *failed)
{
    if (failed)
        *failed = false;
    const std::lock_guard guard(heldMutex);
    if (heldPaths().count(path))
        return nullptr;
    const int descriptor = ::open(QFile::encodeName(path).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        if (failed)
            *failed = true;
        return nullptr;
    }
    struct flock range = wholeFile(F_WRLCK);
    if (::fcntl(descriptor, F_SETLK, &range) != 0) {
        // EACCES or EAGAIN means another process holds the lock; any other errno counts as a
        // failure to open.
        const bool held = errno == EACCES || errno == EAGAIN;
        ::close(descriptor); // we hold no lock on this file, so nothing is dropped
        if (failed)
            *failed = !held;
        return nullptr;
    }
    heldPaths().insert(path);
    return std::unique_ptr<InstanceLock>(new InstanceLock(path, descriptor));
}

std::optional<qint64> InstanceLock::holder(const QString &path)
{
    const std::lock_guard guard(heldMutex);
    if (heldPaths().count(path))
        return qint64(::getpid());
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return std::nullopt;
    struct flock range = wholeFile(F_WRLCK);
    // F_GETLK takes no lock: it rewrites range with a conflicting lock's details, or sets l_type
    // to F_UNLCK when none conflicts.
    const bool asked = ::fcntl(descriptor, F_GETLK, &range) == 0;
    ::close(descriptor);
    if (!asked || range.l_type == F_UNLCK)
        return std::nullopt;
    // A holder in another process namespace reads as 0.
    return qint64(std::max<pid_t>(range.l_pid, 0));
}

} // namespace vintrel
