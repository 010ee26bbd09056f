/*
 * Checks that the brand strings follow the build version, and that the data and log folders
 * resolve under the XDG base folders. A folder under the older name is moved into place only when
 * the new folder is missing. Each case points one environment variable at a temporary base through
 * ScopedEnvironment. It then reads a marker file to see whose content ended up where.
 */
#include "Foundation/AppSupport.h"
#include "Foundation/Brand.h"

#include "BuildInfo.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

TEST(BrandTest, NamesAndUserAgentsFollowTheBuild)
{
    EXPECT_EQ(Brand::name(), "Vintrel");
    EXPECT_EQ(Brand::displayName(), "Vintrel");
    EXPECT_EQ(Brand::version(), QString::fromUtf8(build::version));
    EXPECT_EQ(Brand::userAgent(), "Vintrel/" + Brand::version());
    // The translation user agent carries a different product token but the same build version as
    // the main one.
    EXPECT_EQ(Brand::translateUserAgent(), "Pelto/" + Brand::version());
}

namespace {

// Pairs one folder accessor with the variable that sets its base. Both folder paths are relative
// to that base, so the same three-stage scenario runs for each accessor.
struct FolderCase {
    const char *variable;
    QString (*access)();
    QString newFolder; // relative to the base folder
    QString oldFolder;
};

void writeMarker(const QString &folder, const QByteArray &content)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath("marker"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray markerIn(const QString &folder)
{
    QFile file(QDir(folder).filePath("marker"));
    // A missing marker reads as an empty array, which never equals "old" or "older".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(AppSupportTest, OlderFoldersMoveOnceAndOnlyWhenTheNewOneIsMissing)
{
    const QList<FolderCase> cases = {
        {"XDG_DATA_HOME", &AppSupport::root, "Vintrel", "Pelto"},
        {"XDG_STATE_HOME", &AppSupport::logs, "Vintrel/Logs", "Pelto/Logs"},
    };
    for (const FolderCase &folder : cases) {
        SCOPED_TRACE(folder.variable);
        // A fresh base for each case keeps the first stage's "neither folder exists" true.
        QTemporaryDir base;
        ScopedEnvironment env(folder.variable, QFile::encodeName(base.path()));
        const QString newPath = base.filePath(folder.newFolder);
        const QString oldPath = base.filePath(folder.oldFolder);

        // Neither: the new folder is created.
        EXPECT_EQ(folder.access(), newPath);
        EXPECT_TRUE(QFileInfo(newPath).isDir());

        // Only the older one: it moves with its contents.
        ASSERT_TRUE(QDir(newPath).removeRecursively());
        writeMarker(oldPath, "old");
        EXPECT_EQ(folder.access(), newPath);
        EXPECT_EQ(markerIn(newPath), "old");
        EXPECT_FALSE(QFileInfo::exists(oldPath));

        // Both: nothing moves, the older one stays untouched.
        writeMarker(oldPath, "older");
        EXPECT_EQ(folder.access(), newPath);
        EXPECT_EQ(markerIn(newPath), "old");
        EXPECT_EQ(markerIn(oldPath), "older");
    }
}

TEST(AppSupportTest, FoldersMoveIndependentlyAndFollowTheHomeWithoutXdg)
{
    QTemporaryDir home;
    ScopedEnvironment homeEnv("HOME", QFile::encodeName(home.path()));
    ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    // A relative XDG_STATE_HOME counts as unset, so logs fall back to HOME/.local/state, where the
    // older log folder waits.
    ScopedEnvironment state("XDG_STATE_HOME", "relative/is/ignored");
    ScopedEnvironment cache("XDG_CACHE_HOME", nullptr);
    writeMarker(home.filePath(".local/state/Pelto/Logs"), "log");

    EXPECT_EQ(AppSupport::root(), home.filePath(".local/share/Vintrel"));
    // root() moved nothing of the logs: each accessor migrates only its own folder.
    EXPECT_TRUE(QFileInfo::exists(home.filePath(".local/state/Pelto/Logs")));
    EXPECT_EQ(AppSupport::logs(), home.filePath(".local/state/Vintrel/Logs"));
    EXPECT_EQ(markerIn(AppSupport::logs()), "log");
    EXPECT_EQ(AppSupport::caches(), home.filePath(".cache/Vintrel"));
    EXPECT_TRUE(QFileInfo(AppSupport::caches()).isDir());
}

TEST(AppSupportTest, AnUnwritableBaseStillYieldsThePath)
{
    QTemporaryDir base;
    const QString blocked = base.filePath("blocked");
    // A plain file at the base makes folder creation fail, yet root() still returns the computed
    // path.
    QFile file(blocked); // a file where the base folder should be
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ScopedEnvironment env("XDG_DATA_HOME", QFile::encodeName(blocked));
    EXPECT_EQ(AppSupport::root(), blocked + "/Vintrel");
}
