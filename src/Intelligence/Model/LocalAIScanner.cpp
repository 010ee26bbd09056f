/*
 * Searches this computer for a complete copy of the model outside a given folder. `firstInstall`
 * tries three sources in turn and stops at the first accepted place: fixed seed folders, hits from
 * a file-index tool run by `locate`, and depth-limited walks from `walkRoots`. Every candidate
 * must resolve as a complete install, must differ canonically from the excluded folder, and must
 * pass `isTrustworthy`. The shared `cancelled` flag is polled throughout, and the index tool is
 * also bounded by time and output size from `Options`.
 */
#include "Intelligence/Model/LocalAIScanner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace vintrel::LocalAIScanner {

namespace {

// Avoids a doubled slash when `folder` already ends with one.
QString scannedPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString home()
{
    return QDir::homePath();
}

// `$XDG_DATA_HOME`, where other programs keep their data (Application Support).
QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString cacheHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

// `stat` follows links, so a link to a folder counts as a folder here, unlike in the walk.
bool isFolder(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Lets `unique_ptr` close the directory on every return path of `visit`.
struct DirCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// Depth-first walk of one root. It holds references to the catalogue, the root and the flag, so it
// must not outlive the `walk` call that builds it.
class Walker {
public:
    Walker(const LocalAICatalog &catalog, const WalkRoot &root, const QString &skip,
           const std::atomic<bool> &cancelled)
        : m_catalog(catalog), m_root(root), m_skip(skip), m_cancelled(cancelled)
    {
    }

    std::optional<QString> run() { return visit(m_root.path, 0); }

private:
    // The same three checks as `firstInstall`'s `take`: complete, not the excluded folder,
    // trustworthy.
    std::optional<QString> accept(const QString &place) const
    {
        auto found = m_catalog.resolveCompleteInstall(place);
        if (found && canonical(*found) != m_skip && m_catalog.isTrustworthy(*found))
            return found;
        return std::nullopt;
    }

    std::optional<QString> visit(const QString &folder, int level)
    {
        std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
        // An unreadable folder yields nothing and is passed over.
        if (!dir)
            return std::nullopt;
        // The root is level 0 and its entries are level 1. With depth 5, folders down to level 4
        // are listed, and their level-5 entries are still checked by name but never listed
        // themselves.
        const int childLevel = level + 1;
        if (childLevel > m_root.depth)
            return std::nullopt;
        // Only the first accepted place is returned. Any hit ends the whole walk, since it
        // propagates through every level.
        while (const dirent *entry = ::readdir(dir.get())) {
            if (m_cancelled.load())
                return std::nullopt;
            const QString name = QFile::decodeName(entry->d_name);
            if (name == QLatin1String(".") || name == QLatin1String("..") ||
                skipNames().contains(name))
                continue;
            const QString path = scannedPath(folder, name);
            // Links count as files, so the walk never follows one into a folder.
            unsigned char type = entry->d_type;
            // Some file systems give no type. `lstat` does not follow links, so a link becomes
            // DT_REG; if `lstat` fails the entry stays unknown and is treated as a file.
            if (type == DT_UNKNOWN) {
                struct stat info {};
                if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
                    type = S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
            }
            if (type != DT_DIR) {
                // Either marker file makes its containing folder a candidate; if that folder is
                // rejected, the walk continues with the remaining entries.
                if (name == QLatin1String("model.safetensors") ||
                    name == QLatin1String("config.json")) {
                    if (auto found = accept(folder))
                        return found;
                }
                continue;
            }
            // A substring test, so any folder name containing `folderName` qualifies.
            if (name.contains(m_catalog.folderName)) {
                // Named like the model: taken or passed over, never descended.
                if (auto found = accept(path))
                    return found;
                continue;
            }
            // For container roots, only first-level entries whose names pass `isInteresting` are
            // entered; deeper levels are not filtered this way.
            if (m_root.containers && childLevel == 1 && !isInteresting(name))
                continue;
            if (auto found = visit(path, childLevel))
                return found;
        }
        return std::nullopt;
    }

    const LocalAICatalog &m_catalog;
    const WalkRoot &m_root;
    const QString m_skip;
    const std::atomic<bool> &m_cancelled;
};

// Returns 0 for a name the catalogue lacks, and callers read 0 as "not listed".
qint64 catalogueSize(const LocalAICatalog &catalog, const QString &name)
{
    for (const LocalAIModelFile &file : catalog.files) {
        if (file.name == name)
            return file.bytes;
    }
    return 0;
}

} // namespace

// Exact, case-sensitive names that the walk skips at every level; seeds and index hits do not
// consult this set.
const QSet<QString> &skipNames()
{
    static const QSet<QString> names = {
        "node_modules",
        ".git",
        ".svn",
        ".hg",
        ".Trash",
        "Trash",
        "Mail",
        "Messages",
        "HomeKit",
        "Photos Library.photoslibrary",
        "DerivedData",
        "CoreSimulator",
        "iOS DeviceSupport",
        "Steam",
        "Steam Library",
        "discord",
        "Slack",
        "Zoom",
        "Google",
        "Firefox",
        "Microsoft",
        "Docker",
        "Spotify",
        "Telegram Desktop",
        "WhatsApp",
        "Signal",
        "Figma",
        "Movies",
        "Music",
        "TV",
        "blobs",
        ".locks",
        "refs",
    };
    return names;
}

// Case-insensitive substring match, so one matching fragment anywhere in the name is enough.
bool isInteresting(const QString &name)
{
    static const QStringList bits = {
        "huggingface", "lmstudio", "mlx",         "qwen",  "harvelin",
        "ollama",      "llama",    "safetensors", "pelto", "lmstudio-community"};
    const QString lower = name.toLower();
    return std::any_of(bits.begin(), bits.end(),
                       [&](const QString &bit) { return lower.contains(bit); });
}

// `canonicalFilePath` resolves links but is empty for a path that does not exist; the cleaned
// absolute path is used then, so such paths still compare.
QString canonical(const QString &path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString real = QFileInfo(clean).canonicalFilePath();
    return real.isEmpty() ? clean : real;
}

// Guesses are not checked for existence here; `resolveCompleteInstall` decides later. They are
// tried in list order, so earlier ones win.
QStringList seedCandidates(const LocalAICatalog &catalog)
{
    const QString hub = catalog.hubDirectoryName;
    const QDir root(home());
    QStringList seeds = {
        root.filePath(".cache/huggingface/hub/" + hub),
        root.filePath(".cache/huggingface/hub"),
        root.filePath(".lmstudio/models/" + hub),
        root.filePath(".lmstudio/models/lmstudio-community/" + catalog.folderName),
        root.filePath(".lmstudio/models"),
        root.filePath(".local/share/huggingface/hub/" + hub),
    };
    const QString data = dataHome();
    if (isFolder(data)) {
        // Each name adds three places under the data folder: `<name>/Models`,
        // `<name>/Models/<hub>` and `<name>/<hub>`.
        for (const char *name :
             {"Harvelin", "com.harvelin.app", "app.harvelin.macos", "Vintrel", "Pelto"}) {
            const QString folder = scannedPath(data, QString::fromLatin1(name));
            seeds << scannedPath(folder, "Models") << scannedPath(folder, "Models/" + hub)
                  << scannedPath(folder, hub);
        }
        seeds << scannedPath(data, hub);
    }
    const QString caches = cacheHome();
    if (isFolder(caches))
        seeds << scannedPath(caches, "huggingface/hub/" + hub)
              << scannedPath(caches, "huggingface/hub");
    return seeds;
}

QStringList locate(const QStringList &names, const Options &options,
                   const std::atomic<bool> &cancelled)
{
    // `-b` matches base names only and `-e` lists only entries that exist now; this assumes a
    // locate-compatible tool.
    QStringList arguments = {QStringLiteral("-b"), QStringLiteral("-e")};
    // A leading backslash asks for the exact base name instead of any name containing it.
    for (const QString &name : names)
        arguments << QLatin1Char('\\') + name;

    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(options.locateProgram, arguments, QIODevice::ReadOnly);
    // A missing tool or one that fails to start yields an empty list, so the index stage adds
    // nothing.
    if (!process.waitForStarted(2000))
        return {};

    // Read while it runs, so a full pipe never holds the tool up; stop it when it has run too
    // long, said enough, or the search was cancelled.
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    bool cut = false;
    // Keeps at most `locateOutputLimit` bytes. With a limit of 1000, 900 bytes held and a 300-byte
    // chunk, 100 bytes are appended and `cut` is set.
    const auto take = [&] {
        const QByteArray chunk = process.readAllStandardOutput();
        const qint64 room = options.locateOutputLimit - output.size();
        output += chunk.left(qsizetype(std::max<qint64>(room, 0)));
        if (chunk.size() > room)
            cut = true;
    };
    while (process.state() != QProcess::NotRunning) {
        if (cancelled.load()) {
            process.kill();
            process.waitForFinished(2000);
            return {};
        }
        // `locateLimit` is in seconds, compared against elapsed milliseconds.
        if (cut || clock.elapsed() >= qint64(options.locateLimit * 1000)) {
            cut = true;
            process.kill();
            process.waitForFinished(2000);
            break;
        }
        // The 50 ms wait bounds how long a cancellation or the time limit can go unnoticed while
        // the tool is silent.
        process.waitForReadyRead(50);
        take();
    }
    // After a normal exit, the last buffered output is collected; after a cut, it is dropped.
    if (!cut)
        take();
    if (cancelled.load())
        return {};
    // A stopped tool may have been cut off inside its last line.
    if (cut && !output.endsWith('\n'))
        output.truncate(output.lastIndexOf('\n') + 1);

    QStringList lines;
    // Splitting leaves an empty piece after the final newline, and empty pieces are skipped.
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty())
            lines << QFile::decodeName(line);
    }
    return lines;
}

QStringList indexHits(const LocalAICatalog &catalog, const Options &options,
                      const std::atomic<bool> &cancelled)
{
    const qint64 tokenizerBytes = catalogueSize(catalog, QStringLiteral("tokenizer.json"));
    QStringList names = {catalog.folderName, QStringLiteral("model.safetensors")};
    // `tokenizer.json` is searched for only when the catalogue lists it with a positive size.
    if (tokenizerBytes > 0)
        names << QStringLiteral("tokenizer.json");

    QStringList hits;
    QSet<QString> seen;
    for (const QString &line : locate(names, options, cancelled)) {
        if (seen.contains(line))
            continue;
        const QString name = QFileInfo(line).fileName();
        const auto size = LocalAICatalog::fileSize(line);
        // A folder matches by name alone, but files must also match their catalogue size, which
        // filters out same-named files of other models.
        const bool wanted =
            name == catalog.folderName ||
            (name == QLatin1String("model.safetensors") && size == catalog.weightBytes()) ||
            (name == QLatin1String("tokenizer.json") && tokenizerBytes > 0 &&
             size == tokenizerBytes);
        if (!wanted)
            continue;
        // `seen` drops repeated lines while `hits` keeps the tool's order.
        seen.insert(line);
        hits << line;
    }
    return hits;
}

std::vector<WalkRoot> walkRoots()
{
    const QDir root(home());
    std::vector<WalkRoot> roots = {
        {root.filePath(".cache"), 8},
        {root.filePath(".lmstudio"), 8},
        {root.filePath(".local"), 6},
        {root.filePath("Models"), 5},
        {root.filePath("models"), 5},
        {root.filePath("mlx_models"), 5},
        {root.filePath("MLX"), 5},
        {dataHome(), 6},
        {root.filePath(".var/app"), 5, true},
        {cacheHome(), 6},
        {QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), 4},
        {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), 4},
        {QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), 3},
    };
    // Standard locations may be empty or absent; both are dropped, and the rest are walked in
    // listed order.
    std::erase_if(roots, [](const WalkRoot &walkRoot) {
        return walkRoot.path.isEmpty() || !isFolder(walkRoot.path);
    });
    return roots;
}

std::optional<QString> walk(const LocalAICatalog &catalog, const WalkRoot &root,
                            const QString &skip, const std::atomic<bool> &cancelled)
{
    return Walker(catalog, root, skip, cancelled).run();
}

std::optional<QString> firstInstall(const LocalAICatalog &catalog, const QString &excluding,
                                    const std::atomic<bool> &cancelled, const Options &options)
{
    // Canonicalised once, so a link to, or another spelling of, the excluded folder still matches.
    const QString own = canonical(excluding);
    const auto take = [&](const QString &place) -> std::optional<QString> {
        auto found = catalog.resolveCompleteInstall(place);
        if (!found || canonical(*found) == own || !catalog.isTrustworthy(*found))
            return std::nullopt;
        return found;
    };
    for (const QString &seed : seedCandidates(catalog)) {
        if (cancelled.load())
            return std::nullopt;
        if (auto found = take(seed))
            return found;
    }
    // The index runs only after every seed has failed; `locate` watches `cancelled` itself.
    const QStringList hits = indexHits(catalog, options, cancelled);
    for (const QString &hit : hits) {
        if (cancelled.load())
            return std::nullopt;
        if (auto found = take(hit))
            return found;
    }
    // Walks come last, one root at a time, each with a fresh `Walker` that is given `own` as the
    // folder to skip.
    for (const WalkRoot &root : walkRoots()) {
        if (cancelled.load())
            return std::nullopt;
        if (auto found = walk(catalog, root, own, cancelled))
            return found;
    }
    return std::nullopt;
}

} // namespace vintrel::LocalAIScanner
