/*
 * Checks LocalAICatalog's standard entry, how it judges a folder complete, how
 * resolveCompleteInstall finds a complete copy through links, hub cache snapshots and install
 * folders, and how file sizes, removal and isTrustworthy behave on disk. Most tests use
 * smallCatalog, and writeModel lays down each catalog file at its listed size, optionally skipping
 * one name or shifting a size by a delta. Each case builds its own layout in a fresh temporary
 * folder, so no case sees another's files.
 */
#include "Intelligence/Model/LocalAICatalog.h"
#include "Intelligence/Model/LocalAIHardware.h"

#include "ModelFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <sys/stat.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// The folder names come from the standard entry, and the resolution cases below expect the small
// catalog to look for these same names.
const LocalAICatalog catalog = smallCatalog();
const QString hubRepo = LocalAICatalog::standard().hubDirectoryName;
const QString installName = LocalAICatalog::standard().folderName;

// Creates the link's parent folders first, so a link can go into a folder that does not exist yet;
// the ASSERT inside this void helper ends only the helper, not the calling test.
void link(const QString &target, const QString &linkPath)
{
    QDir().mkpath(QFileInfo(linkPath).path());
    ASSERT_TRUE(QFile::link(target, linkPath)) << qPrintable(linkPath);
}

} // namespace

TEST(LocalAICatalogTest, StandardEntryHoldsTheModelsExactFiles)
{
    const LocalAICatalog &standard = LocalAICatalog::standard();
    ASSERT_EQ(standard.files.size(), 13u);
    EXPECT_EQ(standard.files[5].name, "model.safetensors");
    // The weights size is pinned on its own, while expectedBytes must equal the sum of every
    // listed file's bytes, which the accumulate recomputes.
    EXPECT_EQ(standard.weightBytes(), 3093767519);
    const qint64 sum = std::accumulate(
        standard.files.begin(), standard.files.end(), qint64(0),
        [](qint64 total, const LocalAIModelFile &file) { return total + file.bytes; });
    EXPECT_EQ(sum, standard.expectedBytes);
    EXPECT_EQ(standard.expectedBytes, 3108063806);

    // The URL carries the repository and a pinned revision in its path and asks for a download in
    // its query.
    const QUrl url = standard.resolveURL(QStringLiteral("config.json"));
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.path(), "/lmstudio-community/Qwen3-VL-4B-Instruct-MLX-4bit/resolve/"
                          "552af30c9952c44f1e1a27c7c5810ded58e892bc/config.json");
    EXPECT_EQ(url.query(), "download=true");

    // installDirectory appends the entry's folder name to the models folder it is given.
    EXPECT_EQ(standard.installDirectory(QStringLiteral("/home/a/Models")),
              "/home/a/Models/Qwen3-VL-4B-Instruct-MLX-4bit");
    // With no testing override set, the hardware check is expected to answer false where these
    // tests run.
    EXPECT_FALSE(LocalAIHardware::isAppleSilicon());
}

TEST(LocalAICatalogTest, CompletenessAndResolutionFollowTheLayouts)
{
    struct Case {
        const char *name;
        std::function<void(const QDir &)> layout;
        QString place;                   // relative to the root
        std::optional<QString> expected; // relative to the root
    };
    // Returns a layout that writes the small model into folder, skipping the named file or
    // shifting a size by delta bytes, which the case names place in the weights.
    const auto model = [](const QString &folder, const QString &skip = {}, qint64 delta = 0) {
        return [=](const QDir &root) { writeModel(catalog, root.filePath(folder), skip, delta); };
    };
    const QString snapshots = "cache/" + hubRepo + "/snapshots/";
    // Extra files are ignored, but sizes must match exactly, and a link counts only when its
    // target exists at the listed size. A place that is itself a link resolves to the link's own
    // path, and config.json, unlike the other model files, stands for its folder.
    const Case cases[] = {
        {"complete with unrelated extras",
         [&](const QDir &root) {
             model("m")(root);
             writeFile(root.filePath("m/README.md"), "extra");
         },
         "m", "m"},
        {"weights one byte short", model("m", {}, -1), "m", std::nullopt},
        {"weights one byte long", model("m", {}, 1), "m", std::nullopt},
        {"one file missing", model("m", "vocab.json"), "m", std::nullopt},
        {"a file is a link to a file of the right size",
         [&](const QDir &root) {
             model("m", "tokenizer.json")(root);
             writeFile(root.filePath("blobs/abc"), modelFileContent("t", catalog.files[9].bytes));
             link(root.filePath("blobs/abc"), root.filePath("m/tokenizer.json"));
         },
         "m", "m"},
        {"a dangling link",
         [&](const QDir &root) {
             model("m", "tokenizer.json")(root);
             link(root.filePath("blobs/gone"), root.filePath("m/tokenizer.json"));
         },
         "m", std::nullopt},
        {"the place is a link to a complete folder",
         [&](const QDir &root) {
             model("real")(root);
             link(root.filePath("real"), root.filePath("m"));
         },
         "m", "m"},
        {"config.json stands for its folder", model("m"), "m/config.json", "m"},
        {"vocab.json does not", model("m"), "m/vocab.json", std::nullopt},
        {"hub cache: first complete snapshot by name",
         [&](const QDir &root) {
             // The hidden snapshot, the incomplete one and the one that is a link are all passed
             // over, so the first complete real snapshot by name wins over d-later.
             model(snapshots + ".hidden")(root);
             model(snapshots + "a-incomplete", "config.json")(root);
             model("elsewhere")(root);
             link(root.filePath("elsewhere"), root.filePath(snapshots + "b-link"));
             model(snapshots + "c-other-commit")(root);
             model(snapshots + "d-later")(root);
         },
         "cache", snapshots + "c-other-commit"},
        {"a folder holding an install folder", model("other/" + installName), "other",
         "other/" + installName},
        {"a hub repository comes before an install folder",
         [&](const QDir &root) {
             // With both a hub repository and an install folder under one place, the snapshot is
             // the one returned.
             model("both/" + hubRepo + "/snapshots/s")(root);
             model("both/" + installName)(root);
         },
         "both", "both/" + hubRepo + "/snapshots/s"},
        {"nothing there", [](const QDir &) {}, "missing", std::nullopt},
        {"a link loop ends",
         [&](const QDir &root) {
             // Each link points back at loop itself, so following links would repeat without end
             // unless the search stops; the expected answer is nothing.
             QDir().mkpath(root.filePath("loop"));
             link(root.filePath("loop"), root.filePath("loop/" + installName));
             link(root.filePath("loop"), root.filePath("loop/" + hubRepo));
         },
         "loop", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QDir root(dir.path());
        c.layout(root);
        const auto found = catalog.resolveCompleteInstall(root.filePath(c.place));
        if (c.expected) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, root.filePath(*c.expected));
        } else {
            EXPECT_FALSE(found.has_value()) << qPrintable(found.value_or(QString()));
        }
        // For cases placed at m, isComplete must agree with whether resolution found anything,
        // which ties the size and link rules to isComplete as well.
        if (c.place == QLatin1String("m")) {
            EXPECT_EQ(catalog.isComplete(root.filePath("m")), c.expected.has_value());
        }
    }
}

TEST(LocalAICatalogTest, InstalledMeansCompleteInTheInstallFolder)
{
    QTemporaryDir dir;
    EXPECT_FALSE(catalog.isInstalled(dir.path()));
    writeModel(catalog, catalog.installDirectory(dir.path()));
    EXPECT_TRUE(catalog.isInstalled(dir.path()));
    // The same folder does not satisfy the standard entry's file list, so it does not count as
    // installed for that entry.
    EXPECT_FALSE(LocalAICatalog::standard().isInstalled(dir.path()));
}

TEST(LocalAICatalogTest, FileSizeFollowsLinksAndAnswersNothingWhenUnreadable)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    writeFile(root.filePath("real/file"), "12345");
    link(root.filePath("real"), root.filePath("folderLink"));
    // fileLink goes through folderLink, so fileSize must follow two links to reach the five-byte
    // file; a missing path and a folder both give nothing.
    link(root.filePath("folderLink/file"), root.filePath("fileLink"));
    EXPECT_EQ(LocalAICatalog::fileSize(root.filePath("fileLink")), 5);
    EXPECT_EQ(LocalAICatalog::fileSize(root.filePath("missing")), std::nullopt);
    EXPECT_EQ(LocalAICatalog::fileSize(root.filePath("real")), std::nullopt);
}

TEST(LocalAICatalogTest, RemovalDeletesTheInstallFolderAndLinksButNeverTheirTargets)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QString models = root.filePath("Models");
    // Nothing to remove is no error, and the models folder stays.
    QDir().mkpath(models);
    EXPECT_TRUE(catalog.removeInstall(models).ok());
    EXPECT_TRUE(QFileInfo(models).isDir());

    const QString install = catalog.installDirectory(models);
    // The install lacks vocab.json so that a link to an outside file can take its place, and sub
    // links to an outside folder; removal must take the links and the hidden file but leave both
    // targets.
    writeModel(catalog, install, "vocab.json");
    writeFile(root.filePath("outside/vocab.json"), "keep");
    writeFile(root.filePath("outside/folder/inner"), "keep");
    link(root.filePath("outside/vocab.json"), install + "/vocab.json");
    link(root.filePath("outside/folder"), install + "/sub");
    writeFile(install + "/.hidden", "x");
    ASSERT_TRUE(catalog.removeInstall(models).ok());
    EXPECT_FALSE(QFileInfo::exists(install));
    EXPECT_TRUE(QFileInfo(models).isDir());
    EXPECT_TRUE(QFileInfo::exists(root.filePath("outside/vocab.json")));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("outside/folder/inner")));

    // An install folder that is itself a link goes as a link.
    link(root.filePath("outside"), install);
    ASSERT_TRUE(catalog.removeInstall(models).ok());
    // The linked install is gone, while the folder it pointed at keeps its contents.
    EXPECT_FALSE(QFileInfo(install).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(root.filePath("outside/folder/inner")));
}

TEST(LocalAICatalogTest, RemovalFailureCarriesAMessage)
{
    // The failure depends on file permissions, which the root user bypasses.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root removes anything";
    QTemporaryDir dir;
    const QString install = catalog.installDirectory(dir.path());
    writeModel(catalog, install);
    ::chmod(QFile::encodeName(install).constData(), 0500);
    // With the install folder at 0500 its entries cannot be unlinked; the mode goes back to 0700
    // before any assertion, so the temporary folder can still be cleaned up if one fails.
    const auto removed = catalog.removeInstall(dir.path());
    ::chmod(QFile::encodeName(install).constData(), 0700);
    ASSERT_FALSE(removed.ok());
    // The error message names the install path that could not be removed.
    EXPECT_TRUE(removed.error().message().contains(install));
}

TEST(LocalAICatalogTest, AFoundCopyIsTrustedOnlyWhenNobodyElseCanWriteIt)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    writeModel(catalog, root.filePath("m"));
    ::chmod(QFile::encodeName(root.filePath("m")).constData(), 0755);
    // The baseline is the folder at 0755 and the files at 0644, writable only by the owner, which
    // isTrustworthy accepts.
    for (const LocalAIModelFile &file : catalog.files)
        ::chmod(QFile::encodeName(root.filePath("m/" + file.name)).constData(), 0644);
    EXPECT_TRUE(catalog.isTrustworthy(root.filePath("m")));

    struct Case {
        const char *name;
        QString path;
        mode_t mode;
    };
    // Each case opens write access to group or others on one path, and the saved mode is restored
    // afterwards with only its permission bits, so the next case starts from the baseline.
    const Case cases[] = {
        {"folder writable by others", root.filePath("m"), 0777},
        {"a file writable by the group", root.filePath("m/config.json"), 0664},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        struct stat before {};
        ::stat(QFile::encodeName(c.path).constData(), &before);
        ::chmod(QFile::encodeName(c.path).constData(), c.mode);
        EXPECT_FALSE(catalog.isTrustworthy(root.filePath("m")));
        ::chmod(QFile::encodeName(c.path).constData(), before.st_mode & 07777);
    }

    // A link's target folder counts, not only the folder that holds the link.
    writeFile(root.filePath("open/blob"), modelFileContent("v", catalog.files[12].bytes));
    ::chmod(QFile::encodeName(root.filePath("open")).constData(), 0777);
    // vocab.json is replaced by a link to a blob of its listed size inside the world-writable open
    // folder, so the model is complete but isTrustworthy rejects it.
    QFile::remove(root.filePath("m/vocab.json"));
    link(root.filePath("open/blob"), root.filePath("m/vocab.json"));
    EXPECT_TRUE(catalog.isComplete(root.filePath("m")));
    EXPECT_FALSE(catalog.isTrustworthy(root.filePath("m")));
}
