/*
 * Tests the installtree helpers on trees that writeTree lays out in fresh temporary folders.
 * isSelfContained is checked on a work folder holding one tree plus a single added link or special
 * file, and treeOfExecutable on where an executable sits and which identifier is asked for.
 */
#include "Update/InstallTree.h"

#include "InstallerFixtures.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vintrel;
using namespace vintrel::testing;

TEST(InstallTreeTest, SelfContainedMeansNoSpecialFilesAndNoLinksLeadingOut)
{
    // Each case names itself for SCOPED_TRACE, adds one thing under the work folder, and states
    // whether the folder should still count as self-contained.
    const struct {
        const char *name;
        std::function<void(const QString &)> add;
        bool expected;
    } cases[] = {
        {"plain files", [](const QString &) {}, true},
        {"a link inside",
         [](const QString &root) { QFile::link("bin/vintrel", root + "/tree/program"); }, true},
        {"an absolute link inside",
         [](const QString &root) { QFile::link(root + "/tree/bundle.json", root + "/tree/b"); },
         true},
        {"a dangling link inside", [](const QString &root) { QFile::link("gone", root + "/g"); },
         true},
        {"a link up and out",
         [](const QString &root) { QFile::link("../../outside", root + "/tree/out"); }, false},
        {"an absolute link out",
         [](const QString &root) { QFile::link("/etc", root + "/tree/etc"); }, false},
        // Each link stays in on its own, but following `up` from `deep` climbs out.
        {"a chain of links out",
         [](const QString &root) {
             QDir().mkpath(root + "/tree/a/b");
             // `top` points at the checked work folder itself, so on its own it stays inside.
             QFile::link(root, root + "/tree/a/b/top");
             QFile::link("a/b/top/..", root + "/tree/up");
         },
         false},
        {"a FIFO",
         [](const QString &root) {
             ::mkfifo(QFile::encodeName(root + "/tree/pipe").constData(), 0600);
         },
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new QTemporaryDir per case keeps links and FIFOs from earlier cases out of later ones.
        QTemporaryDir dir;
        const QString root = dir.filePath("work");
        writeTree(root + "/tree", "2.0");
        // The addition runs after writeTree so its links land in a tree that already exists. For
        // "a link up and out", `../../outside` from work/tree resolves above the work folder.
        c.add(root);
        EXPECT_EQ(installtree::isSelfContained(root), c.expected);
    }
}

TEST(InstallTreeTest, RunningTreeIsTheFolderAboveBinHoldingOurBundle)
{
    QTemporaryDir dir;
    writeTree(dir.filePath("Vintrel"), "1.0");
    // The tree is found because bin/vintrel sits under it and its bundle.json carries the
    // identifier asked for. A different identifier, or an executable outside bin, gives nullopt.
    EXPECT_EQ(installtree::treeOfExecutable(dir.filePath("Vintrel/bin/vintrel"), testIdentifier),
              dir.filePath("Vintrel"));
    EXPECT_EQ(installtree::treeOfExecutable(dir.filePath("Vintrel/bin/vintrel"), "other"),
              std::nullopt);
    EXPECT_EQ(installtree::treeOfExecutable(dir.filePath("Vintrel/vintrel"), testIdentifier),
              std::nullopt);
}
