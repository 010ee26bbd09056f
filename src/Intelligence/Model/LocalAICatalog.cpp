/*
 * Describes the single built-in model, which has a repository, a pinned revision, folder names and
 * every file with its exact byte size. It uses that list to judge whether a folder holds a
 * complete copy, by matching each file's size. Starting from a place the user points at, it walks
 * down to a complete copy through hub snapshot folders and named subfolders. It can also check
 * ownership and write permissions before trusting a folder, remove an install and build download
 * URLs. shared() hands out a copy of either a test override or the standard catalogue, guarded by
 * a mutex.
 */
#include "Intelligence/Model/LocalAICatalog.h"

#include "Intelligence/Model/ModelFiles.h"

#include "ModelHubConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vintrel {

namespace {

// expectedBytes equals the sum of the listed file sizes (3093767519 for the weights plus 14296287
// for the rest), so a change to the file list must change it too.
LocalAICatalog makeStandard()
{
    LocalAICatalog catalog;
    catalog.repoID = QStringLiteral("lmstudio-community/Qwen3-VL-4B-Instruct-MLX-4bit");
    catalog.revision = QStringLiteral("552af30c9952c44f1e1a27c7c5810ded58e892bc");
    catalog.folderName = QStringLiteral("Qwen3-VL-4B-Instruct-MLX-4bit");
    catalog.hubDirectoryName =
        QStringLiteral("models--lmstudio-community--Qwen3-VL-4B-Instruct-MLX-4bit");
    catalog.displaySize = QStringLiteral("3.11 GB");
    catalog.displayName = QStringLiteral("Qwen3-VL 4B Instruct MLX 4-bit");
    catalog.expectedBytes = 3108063806;
    catalog.speedRating = 5;
    catalog.accuracyRating = 3;
    catalog.files = {
        {QStringLiteral("added_tokens.json"), 707},
        {QStringLiteral("chat_template.jinja"), 5292},
        {QStringLiteral("chat_template.json"), 5502},
        {QStringLiteral("config.json"), 7137},
        {QStringLiteral("generation_config.json"), 269},
        {QStringLiteral("model.safetensors"), 3093767519},
        {QStringLiteral("model.safetensors.index.json"), 64742},
        {QStringLiteral("preprocessor_config.json"), 782},
        {QStringLiteral("special_tokens_map.json"), 613},
        {QStringLiteral("tokenizer.json"), 11422654},
        {QStringLiteral("tokenizer_config.json"), 10939},
        {QStringLiteral("video_preprocessor_config.json"), 817},
        {QStringLiteral("vocab.json"), 2776833},
    };
    // resolveURL appends repoID directly after hubBase, so hubBase has to end with its own
    // separator.
    catalog.hubBase = QString::fromUtf8(build::modelHub);
    return catalog;
}

// While sharedCatalog is null, shared() falls back to the standard catalogue.
std::mutex sharedMutex;
std::shared_ptr<const LocalAICatalog> sharedCatalog;

QString joined(const QString &folder, const QString &name)
{
    // Adds a slash only when one is missing. Both "/m" and "/m/" joined with "x" give "/m/x".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Owned by this user or root and writable by nobody else.
bool isSafelyOwned(const struct stat &info)
{
    // Root ownership is accepted as well. Group and other write bits must both be clear, so mode
    // 0755 passes and 0775 fails.
    const bool owner = info.st_uid == ::getuid() || info.st_uid == 0;
    return owner && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool statPath(const QString &path, struct stat &info)
{
    // stat follows symbolic links, so a link is judged by what it points at.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

const LocalAICatalog &LocalAICatalog::standard()
{
    // Built once, on first use, as a function-local static.
    static const LocalAICatalog catalog = makeStandard();
    return catalog;
}

LocalAICatalog LocalAICatalog::shared()
{
    std::lock_guard lock(sharedMutex);
    // Returns a copy, so a later setSharedForTesting cannot change a catalogue a caller already
    // holds.
    return sharedCatalog ? *sharedCatalog : standard();
}

void LocalAICatalog::setSharedForTesting(std::shared_ptr<const LocalAICatalog> catalog)
{
    std::lock_guard lock(sharedMutex);
    sharedCatalog = std::move(catalog);
}

// Returns 0 when no entry is named model.safetensors.
qint64 LocalAICatalog::weightBytes() const
{
    for (const LocalAIModelFile &file : files) {
        if (file.name == QLatin1String("model.safetensors"))
            return file.bytes;
    }
    return 0;
}

bool LocalAICatalog::hasFile(const QString &name) const
{
    return std::any_of(files.begin(), files.end(),
                       [&](const LocalAIModelFile &file) { return file.name == name; });
}

QString LocalAICatalog::installDirectory(const QString &modelsFolder) const
{
    return joined(modelsFolder, folderName);
}

bool LocalAICatalog::isInstalled(const QString &modelsFolder) const
{
    return isComplete(installDirectory(modelsFolder));
}

// A missing path or a non-regular file gives nullopt, which never equals a listed size. An empty
// files list makes any folder count as complete.
bool LocalAICatalog::isComplete(const QString &folder) const
{
    for (const LocalAIModelFile &file : files) {
        if (fileSize(joined(folder, file.name)) != file.bytes)
            return false;
    }
    return true;
}

std::optional<QString> LocalAICatalog::resolveCompleteInstall(const QString &place) const
{
    // The real paths of the folders entered so far: a link back to one of them ends the
    // descent instead of running it without end.
    QSet<QString> entered;
    const std::function<std::optional<QString>(const QString &)> resolve =
        [&](const QString &candidate) -> std::optional<QString> {
        const QFileInfo info(candidate);
        if (!info.exists())
            return std::nullopt;
        if (!info.isDir()) {
            // A path to one of these three files stands for the folder that holds it. Any other
            // file ends the search.
            static const QStringList standsForFolder = {QStringLiteral("model.safetensors"),
                                                        QStringLiteral("tokenizer.json"),
                                                        QStringLiteral("config.json")};
            if (!standsForFolder.contains(info.fileName()))
                return std::nullopt;
            return resolve(info.path());
        }
        // The canonical path is recorded before descending, so a link that leads back into a
        // folder already visited stops here.
        const QString real = info.canonicalFilePath();
        if (real.isEmpty() || entered.contains(real))
            return std::nullopt;
        entered.insert(real);

        if (isComplete(candidate))
            return candidate;

        // Snapshots are taken one level deep only, and a link among them does not count even
        // when it leads to a folder.
        const QString snapshots = joined(candidate, QStringLiteral("snapshots"));
        const QFileInfoList entries =
            QDir(snapshots).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            if (entry.isSymLink() || !entry.isDir())
                continue;
            const QString path = joined(snapshots, entry.fileName());
            if (isComplete(path))
                return path;
        }
        // The hub-style directory is tried before the plain folder name, each with the full search
        // again.
        if (auto found = resolve(joined(candidate, hubDirectoryName)))
            return found;
        return resolve(joined(candidate, folderName));
    };
    QString start = QDir::cleanPath(place);
    if (start.isEmpty())
        return std::nullopt;
    return resolve(start);
}

// Checks the folder itself, each file's resolved target and the folder that holds each target.
// Because links are resolved first, a link only passes if its target and the target's parent are
// owned and not writable by others.
bool LocalAICatalog::isTrustworthy(const QString &folder) const
{
    struct stat info {};
    if (!statPath(folder, info) || !S_ISDIR(info.st_mode) || !isSafelyOwned(info))
        return false;
    for (const LocalAIModelFile &file : files) {
        const QString target = QFileInfo(joined(folder, file.name)).canonicalFilePath();
        if (target.isEmpty())
            return false;
        struct stat fileInfo {};
        struct stat parentInfo {};
        if (!statPath(target, fileInfo) || !isSafelyOwned(fileInfo))
            return false;
        if (!statPath(QFileInfo(target).path(), parentInfo) || !isSafelyOwned(parentInfo))
            return false;
    }
    return true;
}

Result<Done, LocalAIError> LocalAICatalog::removeInstall(const QString &modelsFolder) const
{
    // With an empty folderName, installDirectory would name the models folder itself, so nothing
    // is removed.
    if (folderName.isEmpty())
        return Done{};
    return modelfiles::removeTree(installDirectory(modelsFolder));
}

QUrl LocalAICatalog::resolveURL(const QString &fileName) const
{
    // Gives hubBase + repoID + "/resolve/" + revision + "/" + fileName + "?download=true".
    return QUrl(hubBase + repoID + QStringLiteral("/resolve/") + revision + QLatin1Char('/') +
                fileName + QStringLiteral("?download=true"));
}

std::optional<qint64> LocalAICatalog::fileSize(const QString &path)
{
    struct stat info {};
    // Only regular files report a size. A directory with a listed file's name therefore fails
    // isComplete.
    if (path.isEmpty() || !statPath(path, info) || !S_ISREG(info.st_mode))
        return std::nullopt;
    return qint64(info.st_size);
}

} // namespace vintrel
