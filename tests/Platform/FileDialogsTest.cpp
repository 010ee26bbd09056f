/*
 * Checks fileDialogs::startFolder against a temporary HOME whose Pictures folder is made or
 * removed before each case.
 */
#include "Platform/FileDialogs.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

// A dialog never opens in the program's working folder: the folder asked for when it exists,
// else the Pictures folder, else home.
TEST(FileDialogsTest, StartsInTheAskedFolderElseInPicturesElseAtHome)
{
    QTemporaryDir home;
    const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
    // With both variables redirected, Pictures and home are resolved inside the temporary folder.
    const ScopedEnvironment configVariable("XDG_CONFIG_HOME",
                                           QFile::encodeName(home.filePath(".config")));
    const QString pictures = home.filePath("Pictures");
    const QString shots = home.filePath("Pictures/Screenshots");
    const struct {
        const char *name;
        QString asked;
        bool picturesExists;
        QString expected;
    } cases[] = {
        {"an existing folder", home.filePath(".config/../Pictures/"), true, pictures},
        {"none, with Pictures", QString(), true, pictures},
        {"a folder not made yet", shots, true, pictures},
        {"a file, not a folder", home.filePath("notes.txt"), true, pictures},
        {"none, without Pictures", QString(), false, home.path()},
        {"a missing folder, without Pictures", shots, false, home.path()},
    };
    QFile notes(home.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    // The first case's path goes through .config and back out, so .config has to exist; its
    // expected result has no trailing slash.
    QDir(home.path()).mkpath(".config");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cases run in order, so Pictures is set up again each round instead of carrying over from
        // the previous case.
        if (c.picturesExists)
            ASSERT_TRUE(QDir(home.path()).mkpath("Pictures"));
        else
            ASSERT_TRUE(QDir(pictures).removeRecursively());
        EXPECT_EQ(fileDialogs::startFolder(c.asked).toStdString(), c.expected.toStdString());
    }
}
