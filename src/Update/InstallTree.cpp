#include "Update/InstallTree.h"

#include "Foundation/Json.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <functional>
#include <unistd.h>

namespace vintrel::installtree {

namespace {

// Deeper folders than this are not searched; a real tree sits near the top of an archive.
constexpr int maximumSearchDepth = 16;
// Paths end at PATH_MAX long before this; it only guarantees an end.
constexpr int maximumWalkDepth = 4096;

std::optional<struct stat> linkStatus(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

bool isRealFolder(const QString &path)
{
    const auto status = linkStatus(path);
    return status && S_ISDIR(status->st_mode);
}

bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root + u'/');
}

std::optional<QString> findBelow(const QString &folder, int depth)
{
    if (depth > maximumSearchDepth)
        return std::nullopt;
    const QDir dir(folder);
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (isTree(dir.filePath(name)))
            return dir.filePath(name);
    }
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        if (!isRealFolder(path))
            continue;
        if (auto found = findBelow(path, depth + 1))
            return found;
    }
    return std::nullopt;
}

std::optional<QString> linkTarget(const QString &path)
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), buffer.data(), buffer.size());
    if (length < 0 || length >= buffer.size())
        return std::nullopt;
    buffer.truncate(length);
    return QFile::decodeName(buffer);
}

// Calls `visit` for `path` and, when it is a real folder, for everything below it, depth
// first; a folder is visited before its entries are listed, so `visit` can open it first.
// Stops at the first false.
bool walkTree(const QString &path,
              const std::function<bool(const QString &, const struct stat &)> &visit, int depth = 0)
{
    const auto status = linkStatus(path);
    if (!status || !visit(path, *status))
        return false;
    if (!S_ISDIR(status->st_mode))
        return true;
    if (depth > maximumWalkDepth)
        return false;
    const QDir dir(path);
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        if (!walkTree(dir.filePath(name), visit, depth + 1))
            return false;
    }
    return true;
}

} // namespace

bool isTree(const QString &folder)
{
    if (!isRealFolder(folder))
        return false;
    const QDir dir(folder);
    return linkStatus(dir.filePath(QStringLiteral("bundle.json"))).has_value() &&
           isRealFolder(dir.filePath(QStringLiteral("bin"))) &&
           linkStatus(dir.filePath(QStringLiteral("bin/vintrel"))).has_value() &&
           linkStatus(dir.filePath(QStringLiteral("libexec/vintrel/vintrel"))).has_value();
}

std::optional<QString> find(const QString &folder)
{
    return findBelow(folder, 0);
}

Result<BundleInfo, QString> readBundle(const QString &tree)
{
    const QString path = QDir(tree).filePath(QStringLiteral("bundle.json"));
    // Only a regular file is opened, so a FIFO or device can never block or flood the read.
    const QFileInfo info(path);
    if (!info.isFile())
        return QStringLiteral("bundle.json is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray bytes = file.read(maximumBundleBytes + 1);
    if (bytes.size() > maximumBundleBytes)
        return QStringLiteral("bundle.json is larger than 64 KiB");
    const auto parsed = json::parse(bytes);
    if (!parsed)
        return parsed.error().message();
    if (!parsed.value().is_object())
        return QStringLiteral("bundle.json is not an object");
    const auto identifier = json::readString(parsed.value(), "identifier");
    if (!identifier)
        return identifier.error().message();
    const auto version = json::readString(parsed.value(), "version");
    if (!version)
        return version.error().message();
    return BundleInfo{identifier.value(), version.value()};
}

std::optional<QString> treeOfExecutable(const QString &executable, const QString &identifier)
{
    const QFileInfo info(executable);
    const QDir bin = info.absoluteDir();
    if (bin.dirName() != QLatin1String("bin"))
        return std::nullopt;
    const QString tree = QFileInfo(bin.absolutePath()).absolutePath();
    if (!isRealFolder(tree))
        return std::nullopt;
    const auto bundle = readBundle(tree);
    if (!bundle || bundle.value().identifier != identifier)
        return std::nullopt;
    return tree;
}

bool isSelfContained(const QString &root)
{
    const QString base = QDir::cleanPath(root);
    const QString resolvedBase = QFileInfo(base).canonicalFilePath();
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const auto status = linkStatus(path);
        if (!status)
            return false;
        if (S_ISDIR(status->st_mode) || S_ISREG(status->st_mode))
            continue;
        if (!S_ISLNK(status->st_mode))
            return false; // a device, FIFO or socket
        const auto target = linkTarget(path);
        if (!target)
            return false;
        const QString written = QDir::cleanPath(
            QDir::isAbsolutePath(*target) ? *target
                                          : QFileInfo(path).absolutePath() + u'/' + *target);
        if (!isInside(written, base))
            return false;
        // A chain of links can climb out where each link alone stays in; where the target
        // exists, where it really is must be inside too.
        const QString resolved = QFileInfo(path).canonicalFilePath();
        if (!resolved.isEmpty() && !isInside(resolved, resolvedBase))
            return false;
    }
    return true;
}

bool restrictToOwner(const QString &root)
{
    const uid_t owner = ::geteuid();
    return walkTree(root, [owner](const QString &path, const struct stat &status) {
        if (S_ISLNK(status.st_mode))
            return true; // a link has no permissions of its own; its target is checked itself
        if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
            return false;
        if (status.st_uid != owner)
            return false;
        mode_t mode = status.st_mode & 07777 & ~mode_t(S_IWGRP | S_IWOTH);
        // A folder the archive closed even to us would hide what lies in it from every check.
        if (S_ISDIR(status.st_mode))
            mode |= S_IRWXU;
        if (mode == (status.st_mode & 07777))
            return true;
        return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
    });
}

qint64 writtenBytes(const QString &root)
{
    qint64 total = 0;
    walkTree(root, [&total](const QString &, const struct stat &status) {
        total += qint64(status.st_size);
        return true;
    });
    return total;
}

void remove(const QString &root)
{
    // Opening every folder to its owner first lets the removal reach into all of them.
    walkTree(root, [](const QString &path, const struct stat &status) {
        if (S_ISDIR(status.st_mode) && (status.st_mode & S_IRWXU) != S_IRWXU)
            ::chmod(QFile::encodeName(path).constData(), (status.st_mode & 07777) | S_IRWXU);
        return true;
    });
    QDir(root).removeRecursively();
}

} // namespace vintrel::installtree
