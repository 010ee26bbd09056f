#include "Foundation/Files.h"

#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace vintrel;

namespace {
QByteArray contentOf(const QString &path)
{
    QFile file(path);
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
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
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

    ASSERT_TRUE(Files::writeAtomically(path, "new"));
    EXPECT_EQ(reader.readAll(), "old content");
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"index.json"});
}

TEST(FilesTest, AtomicWriteReplacesALinkWithoutWritingThroughIt)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("elsewhere");
    const QString path = dir.filePath("prefs.json");
    put(target, "keep me");
    ASSERT_TRUE(QFile::link(target, path));
    ASSERT_TRUE(Files::writeAtomically(path, "fresh"));
    EXPECT_EQ(contentOf(target), "keep me");
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(contentOf(path), "fresh");
}

TEST(FilesTest, AtomicWriteReportsAFolderThatCannotBeWritten)
{
    QTemporaryDir dir;
    const auto result = Files::writeAtomically(dir.filePath("missing/file.json"), "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FileError::Kind::IoFailed);
    EXPECT_TRUE(result.error().message.contains("file.json"));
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

    for (const QString &path : {existing, link, dangling}) {
        const auto result = Files::createExclusive(path);
        ASSERT_FALSE(result) << path.toStdString();
        EXPECT_EQ(result.error().kind, FileError::Kind::AlreadyExists);
    }
    EXPECT_EQ(contentOf(existing), "data");
    EXPECT_FALSE(QFile::exists(dir.filePath("nowhere")));

    auto created = Files::createExclusive(dir.filePath("new"));
    ASSERT_TRUE(created);
    (*created)->write("hello");
    (*created)->close();
    EXPECT_EQ(contentOf(dir.filePath("new")), "hello");
    EXPECT_EQ(modeOf(dir.filePath("new")), 0600u);
}

TEST(FilesTest, PrivateTemporaryFolderIsCreatedClosedToOthers)
{
    QTemporaryDir runtime;
    {
        ScopedEnvironment env("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const auto folder = Files::privateTemporaryFolder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder.value(), runtime.filePath("vintrel"));
        EXPECT_EQ(modeOf(folder.value()), 0700u);
    }
    QTemporaryDir temp;
    ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    const auto folder = Files::privateTemporaryFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder.value(), temp.filePath(QStringLiteral("vintrel-%1").arg(::getuid())));
    EXPECT_EQ(modeOf(folder.value()), 0700u);
}

TEST(FilesTest, PrivateFolderRefusesLinksOpenFoldersAndOtherOwners)
{
    QTemporaryDir dir;
    const QString real = dir.filePath("real");
    ASSERT_TRUE(Files::ensurePrivateFolder(real));
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(real, link));
    const QString open = dir.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    const QString file = dir.filePath("file");
    put(file, "");

    for (const QString &path : {link, open, file}) {
        const auto result = Files::ensurePrivateFolder(path);
        ASSERT_FALSE(result) << path.toStdString();
        EXPECT_EQ(result.error().kind, FileError::Kind::NotPrivate);
        EXPECT_TRUE(result.error().message.contains(path));
    }

    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    const QString foreign = dir.filePath("foreign");
    ASSERT_TRUE(Files::ensurePrivateFolder(foreign));
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 12345, 12345), 0);
    const auto result = Files::ensurePrivateFolder(foreign);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FileError::Kind::NotPrivate);
}
