#pragma once

#include "Foundation/Result.h"
#include "Intelligence/Model/LocalAIError.h"

#include <QString>

#include <optional>
#include <utility>

namespace vintrel::modelfiles {

// Owns a file descriptor for the length of a scope.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept;
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Gives up ownership without closing.
    int release() { return std::exchange(m_fd, -1); }
    void reset();

private:
    int m_fd = -1;
};

// A new, empty file "VintrelModel-<UUID>" created exclusively (never through a link) in
// `folder`, open for writing. It is removed when dropped unless `keep()` was called.
class TemporaryFile {
public:
    static Result<TemporaryFile, LocalAIError> create(const QString &folder);

    TemporaryFile(TemporaryFile &&other) noexcept;
    TemporaryFile &operator=(TemporaryFile &&) = delete;
    ~TemporaryFile();

    int fd() const { return m_fd.get(); }
    const QString &path() const { return m_path; }
    // Closes the file, reporting a failed final write.
    Result<Done, LocalAIError> close();
    // Renames the file over `destination`, replacing a file or link there (never writing
    // through it); a folder in the way is removed first.
    Result<Done, LocalAIError> commit(const QString &destination);

private:
    TemporaryFile(Descriptor fd, QString path) : m_fd(std::move(fd)), m_path(std::move(path)) {}

    Descriptor m_fd;
    QString m_path;
    bool m_committed = false;
};

// The size of the regular file at `path` itself (a link is not followed); nothing otherwise.
std::optional<qint64> entrySize(const QString &path);

// Removes `path` and, when it is a real folder, everything below it; links are removed
// themselves. A missing path is no error.
Result<Done, LocalAIError> removeTree(const QString &path);

} // namespace vintrel::modelfiles
