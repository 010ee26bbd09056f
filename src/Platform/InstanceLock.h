#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace vintrel {

// A lock on a file that this process holds for as long as it lives, and no other: a POSIX
// record lock on a descriptor opened close-on-exec. Record locks are not inherited across
// fork, so a child that outlives us (one that never reaches exec included) cannot hold it,
// and the kernel names the process that does hold it. Within this process a path is opened
// once only: closing a second descriptor of the file would drop our lock. Any thread.
class InstanceLock {
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // The lock at `path`, creating the file (mode 0600, never through a link) when missing.
    // Null when a process, this one included, holds it already or the file cannot be opened;
    // `failed` then tells the second case apart.
    static std::unique_ptr<InstanceLock> tryAcquire(const QString &path, bool *failed = nullptr);
    // The process that holds the lock at `path` now (this one included), none when it is
    // free or the file is missing, 0 when its holder cannot be named from here.
    static std::optional<qint64> holder(const QString &path);

private:
    InstanceLock(QString path, int descriptor);

    const QString m_path;
    const int m_descriptor;
};

} // namespace vintrel
