/*
 * Checks the file helpers on temporary folders. Writes and copies replace the target with a new
 * file renamed into place. Also covered are folder creation, exclusive creation, the private
 * folder checks, the runtime folder rule, stale temporary cleanup, and publishing under the first
 * free name. The helpers read, write and inspect the disk directly, so each test checks the end
 * state, including that no temporary is left behind. Readers opened before a replacement show that
 * the old file survives it.
 */
#include "Foundation/Files.h"
#include "Foundation/RuntimeFolder.h"

#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vintrel;

namespace {
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // The "<missing>" value tells an absent file apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void put(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

mode_t modeOf(const QString &path)
{
    // lstat describes a link itself, not its target, so a path left as a link cannot borrow its
    // target's mode.
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    // Masking with 07777 drops the file-type bits, so the result compares directly with octal
    // modes such as 0640.
    return status.st_mode & 07777;
}
} // namespace

TEST(FilesTest, AtomicWriteReplacesTheFileWholeAndKeepsItsMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("index.json");
    put(path, "old content");
    ::chmod(QFile::encodeName(path).constData(), 0640);
    // A reader that opened the old file keeps seeing all of it: the new content arrives as a
    // new file renamed into place, never by rewriting the old one.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ASSERT_TRUE(files::writeAtomically(path, "new"));
    // The reader opened earlier still sees all of the old content, so the old file was never
    // rewritten in place.
    EXPECT_EQ(reader.readAll(), "old content");
    EXPECT_EQ(contentOf(path), "new");
    // The new file takes over the 0640 mode the old one had.
    EXPECT_EQ(modeOf(path), 0640u);
    // Including hidden entries would reveal a leftover dot-named temporary; only the target may
    // remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"index.json"});
}

TEST(FilesTest, AtomicWriteReplacesALinkWithoutWritingThroughIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere");
    const QString path = dir.filePath("prefs.json");
    put(target, "keep me");
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(files::writeAtomically(path, "fresh"));
    // The link's target keeps its content, and the link itself is replaced by a regular file.
    EXPECT_EQ(contentOf(target), "keep me");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contentOf(path), "fresh");
}

TEST(FilesTest, AtomicWriteReportsAFolderThatCannotBeWritten)
{
    QTemporaryDir dir;
    // The parent folder does not exist; the write fails with ioFailed instead of creating it, and
    // the message names the file.
    const auto result = files::writeAtomically(dir.filePath("missing/file.json"), "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FileError::Kind::ioFailed);
    EXPECT_TRUE(result.error().message().contains("file.json"));
}

// A folder is made with the folders above it; a file in its way is named as such, at
// whatever depth it stands, rather than with the system's "File exists".
TEST(FilesTest, MakingAFolderNamesTheFileInItsWay)
{
    QTemporaryDir dir;
    put(dir.filePath("Screenshots"), "a file, not a folder");
    put(dir.filePath("Pictures"), "a file above the folder");
    // Each case names the path expected to block creation. For Pictures/Screenshots/2026 the
    // blocker stands two levels up, and the message must name Pictures.
    const struct {
        const char *name;
        QString folder;
        QString inTheWay; // empty: made
    } cases[] = {
        {"a new folder and its parents", dir.filePath("a/b/c"), {}},
        {"a folder that is there", dir.filePath("a/b"), {}},
        {"a file at the folder's place", dir.filePath("Screenshots"), dir.filePath("Screenshots")},
        {"a file above it", dir.filePath("Pictures/Screenshots/2026"), dir.filePath("Pictures")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto made = files::makeFolder(c.folder);
        if (c.inTheWay.isEmpty()) {
            EXPECT_TRUE(made.ok());
            EXPECT_TRUE(QFileInfo(c.folder).isDir());
            continue;
        }
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.error().kind, FileError::Kind::notAFolder);
        // The exact message quotes the blocking path in curly quotes.
        EXPECT_EQ(made.error().message(),
                  QStringLiteral("“%1” is a file, not a folder").arg(c.inTheWay));
        EXPECT_TRUE(QFileInfo(c.inTheWay).isFile()) << "the file is left as it was";
    }
}

TEST(FilesTest, AtomicCopyReplacesTheTargetWholeWithItsModeAndNeverThroughALink)
{
    QTemporaryDir dir;
    // Larger than one read, so the copy loops.
    QByteArray recording(3 << 20, '\0');
    for (qsizetype i = 0; i < recording.size(); ++i)
        recording[i] = char(i * 7 % 251);
    const QString source = dir.filePath("recording.mp4");
    put(source, recording);
    const QString target = dir.filePath("kept.mp4");
    put(target, "old content");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    ASSERT_TRUE(files::copyAtomically(source, target));
    EXPECT_EQ(reader.readAll(), "old content");
    EXPECT_TRUE(contentOf(target) == recording);
    EXPECT_EQ(modeOf(target), 0640u);
    // The source is left intact by the copy.
    EXPECT_TRUE(contentOf(source) == recording);

    const QString elsewhere = dir.filePath("elsewhere");
    put(elsewhere, "keep me");
    const QString linked = dir.filePath("linked.mp4");
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    // Copying onto a link must replace the link, not write into elsewhere.
    ASSERT_TRUE(files::copyAtomically(source, linked));
    EXPECT_EQ(contentOf(elsewhere), "keep me");
    EXPECT_FALSE(QFileInfo(linked).isSymLink());
    EXPECT_TRUE(contentOf(linked) == recording);

    // The sorted listing shows no temporary left, and elsewhere still a plain file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"elsewhere", "kept.mp4", "linked.mp4", "recording.mp4"}));
}

TEST(FilesTest, AFailedCopyLeavesTheTargetAsItWasAndNothingBehind)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("kept.mp4");
    put(target, "old");
    const QString source = dir.filePath("recording.mp4");
    put(source, "new");
    // The four cases fail at different stages: before opening, on opening a folder, on reading,
    // and on creating in a missing folder.
    const struct {
        const char *name;
        QString source;
        QString target;
    } cases[] = {
        {"source missing", dir.filePath("gone.mp4"), target},
        {"source is a folder", dir.path(), target},
        // Opens, then fails on the first read: the temporary file exists by then.
        {"source fails while read", QStringLiteral("/proc/self/mem"), target},
        {"target folder missing", source, dir.filePath("missing/kept.mp4")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto copied = files::copyAtomically(c.source, c.target);
        ASSERT_FALSE(copied);
        EXPECT_EQ(copied.error().kind, FileError::Kind::ioFailed);
        EXPECT_FALSE(copied.error().message().isEmpty());
        // After every failure the existing target keeps its old content.
        EXPECT_EQ(contentOf(target), "old");
        // No temporary is left, even in the read failure where one had already been created.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"kept.mp4", "recording.mp4"}));
    }
}

TEST(FilesTest, ExclusiveCreationRefusesAnythingAlreadyThere)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("existing");
    put(existing, "data");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(existing, link));
    const QString dangling = dir.filePath("dangling");
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dangling));

    // A file, a link to it and a dangling link are all refused with alreadyExists.
    for (const QString &path : {existing, link, dangling}) {
        const auto result = files::createExclusive(path);
        ASSERT_FALSE(result) << path.toStdString();
        EXPECT_EQ(result.error().kind, FileError::Kind::alreadyExists);
    }
    EXPECT_EQ(contentOf(existing), "data");
    // nowhere was not created, so the dangling link was not followed.
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));

    auto created = files::createExclusive(dir.filePath("new"));
    ASSERT_TRUE(created);
    (*created)->write("hello");
    (*created)->close();
    EXPECT_EQ(contentOf(dir.filePath("new")), "hello");
    // A file created this way is readable and writable by its owner only.
    EXPECT_EQ(modeOf(dir.filePath("new")), 0600u);
}

TEST(FilesTest, PrivateTemporaryFolderIsCreatedClosedToOthers)
{
    QTemporaryDir runtime;
    {
        // The inner block restores XDG_RUNTIME_DIR before the fallback part runs.
        ScopedEnvironment env("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const auto folder = files::privateTemporaryFolder();
        ASSERT_TRUE(folder);
        // With a runtime folder set, the private folder sits directly under it.
        EXPECT_EQ(folder.value(), runtime.filePath("vintrel"));
        EXPECT_EQ(modeOf(folder.value()), 0700u);
    }
    // Without a runtime folder, one in the cache folder, which is made with the folders above.
    QTemporaryDir cache;
    ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
    // new/cache does not exist yet, so the fallback must make it along with its parents.
    ScopedEnvironment xdgCache("XDG_CACHE_HOME", QFile::encodeName(cache.filePath("new/cache")));
    const auto folder = files::privateTemporaryFolder();
    ASSERT_TRUE(folder) << folder.error().message().toStdString();
    EXPECT_EQ(QFileInfo(folder.value()).path(), cache.filePath("new/cache/Vintrel"));
    // The fallback folder sits in the cache folder's application folder, under a name starting
    // with "runtime".
    EXPECT_TRUE(QFileInfo(folder.value()).fileName().startsWith("runtime"));
    EXPECT_EQ(modeOf(folder.value()), 0700u);
}

// Both the program and its launcher place the folder by this rule; no variable can lead it
// out of the folder it names, and relative ones are ignored as the base directory rules ask.
TEST(FilesTest, TheRuntimeFolderIsPlacedByTheBaseDirectoryRulesAndTheComputersName)
{
    using runtimeFolder::Place;
    // Trailing slashes are trimmed, so /run/user/7/ and /c// lose their ends. A relative or ":/"
    // runtime value falls back to the cache folder. A relative cache falls back to the home's
    // .cache. Slashes in the computer's name become underscores, so ../x/y gives .._x_y. An empty
    // name gives plain "runtime", and with no absolute home there is no place at all.
    const struct {
        const char *name;
        runtimeFolder::Environment environment; // runtime, cache, home, host
        std::optional<Place> expected;
    } cases[] = {
        {"the runtime folder", {"/run/user/7/", "/c", "/h", "pc"}, Place{"/run/user/7/vintrel"}},
        {"a relative runtime folder",
         {"run", "/c//", "/h", "pc"},
         Place{"/c/Vintrel/runtime-pc", true}},
        {"a resource path for a runtime folder",
         {":/run", "/c", "/h", "pc"},
         Place{"/c/Vintrel/runtime-pc", true}},
        {"a relative cache folder",
         {"", "cache", "/h/", "pc"},
         Place{"/h/.cache/Vintrel/runtime-pc", true}},
        {"a computer's name with a slash",
         {"", "/c", "/h", "../x/y"},
         Place{"/c/Vintrel/runtime-.._x_y", true}},
        {"no computer's name", {"", "/c", "/h", ""}, Place{"/c/Vintrel/runtime", true}},
        {"no absolute home folder", {"", "", "h", "pc"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The second Place field is set in every cache-based case and left out only for the
        // runtime folder itself.
        EXPECT_EQ(runtimeFolder::placeFor(c.environment), c.expected);
    }
}

TEST(FilesTest, PrivateFolderRefusesLinksOpenFoldersAndOtherOwners)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real");
    // A path that does not exist yet is created as a private folder.
    ASSERT_TRUE(files::ensurePrivateFolder(real));
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(real, link));
    const QString open = dir.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString file = dir.filePath("file");
    put(file, "");

    // A link to a private folder, a 0755 folder and a regular file are each refused as notPrivate,
    // with the path in the message.
    for (const QString &path : {link, open, file}) {
        const auto result = files::ensurePrivateFolder(path);
        ASSERT_FALSE(result) << path.toStdString();
        EXPECT_EQ(result.error().kind, FileError::Kind::notPrivate);
        EXPECT_TRUE(result.error().message().contains(path));
    }
    // Asked to, a folder of the user's own is closed to others and used; a link to an open
    // folder is still refused, and what it leads to stays as it was.
    const QString target = dir.filePath("target");
    ASSERT_TRUE(QDir().mkdir(target));
    ::chmod(QFile::encodeName(target).constData(), 0755);
    const QString linkToOpen = dir.filePath("linkToOpen");
    ASSERT_TRUE(QFile::link(target, linkToOpen));
    // Even with close, a link and a file are still refused.
    for (const QString &path : {linkToOpen, file}) {
        const auto result = files::ensurePrivateFolder(path, files::OpenFolder::close);
        ASSERT_FALSE(result) << path.toStdString();
        EXPECT_EQ(result.error().kind, FileError::Kind::notPrivate);
    }
    // The link's 0755 target keeps its mode, so the link was never followed.
    EXPECT_EQ(modeOf(target), 0755u);
    ASSERT_TRUE(files::ensurePrivateFolder(open, files::OpenFolder::close));
    // With close, the user's own open folder is narrowed to 0700 and accepted.
    EXPECT_EQ(modeOf(open), 0700u);

    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const QString foreign = dir.filePath("foreign");
    ASSERT_TRUE(files::ensurePrivateFolder(foreign));
    // Handing the folder to user 12345 needs root, hence the skip above.
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 12345, 12345), 0);
    ::chmod(QFile::encodeName(foreign).constData(), 0755);
    // A folder owned by someone else is refused under both options, and its mode is left at 0755.
    for (const auto open : {files::OpenFolder::refuse, files::OpenFolder::close}) {
        const auto result = files::ensurePrivateFolder(foreign, open);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, FileError::Kind::notPrivate);
    }
    EXPECT_EQ(modeOf(foreign), 0755u);
}

TEST(FilesTest, OnlyTheTemporariesOfDeadWritesAreRemoved)
{
    QTemporaryDir dir;
    // A process id no process holds: above the largest the kernel hands out.
    const QString dead = QStringLiteral(".vintrel-%1-0a1b2c3d.tmp").arg(1 << 30);
    const QString ours = QStringLiteral(".vintrel-%1-0a1b2c3d.tmp").arg(::getpid());
    const QString living = QStringLiteral(".vintrel-%1-0a1b2c3d.tmp").arg(::getppid());
    // None of these fit the pattern: one has a different prefix, one has "zz" where the others
    // carry an eight-digit hex part, and one is a plain name.
    const QStringList others = {".Shot.png.0a1b2c3d.tmp", ".vintrel-12-zz.tmp", "Shot.png"};
    for (const QString &name : QStringList{dead, ours, living} + others)
        put(dir.filePath(name), "x");

    files::removeStaleTemporaries(dir.path());
    // The dead id's temporary and this process's own are both removed; only the parent process's
    // temporary stays.
    QStringList expected = QStringList{living} + others;
    expected.sort();
    // The listing is sorted because entryList order is not what is compared.
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, expected);
}

TEST(FilesTest, PublishingTakesTheFirstFreeNameAndLeavesNothingElse)
{
    QTemporaryDir dir;
    put(dir.filePath("Shot.png"), "taken");
    // A dangling link occupies Shot-2.png.
    QFile::link(dir.filePath("nowhere"),
                dir.filePath("Shot-2.png")); // a dangling link is taken too
    // Candidate 1 is Shot.png and n is Shot-n.png, tried in order, so 1 and 2 are taken and 3 is
    // used.
    const auto path = files::publishNew(dir.path(), "picture", [](qint64 n) {
        return n == 1 ? QStringLiteral("Shot.png") : QStringLiteral("Shot-%1.png").arg(n);
    });
    ASSERT_TRUE(path) << path.error().message().toStdString();
    EXPECT_EQ(QFileInfo(*path).fileName(), "Shot-3.png");
    EXPECT_EQ(contentOf(*path), "picture");
    EXPECT_EQ(contentOf(dir.filePath("Shot.png")), "taken");
    // The dangling link was not followed, so nowhere was never created.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    // System is included so the dangling link is listed. The three entries are Shot.png,
    // Shot-2.png and Shot-3.png, with no temporary left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 3);
}
