/*
 * Tests UpdateInstaller::installAndRelaunch. It unpacks a downloaded archive into a fresh
 * owner-only work folder beside the installed tree and checks that the tree inside is this program
 * at the announced version. It then writes a bash script that, once the running process ends,
 * moves the old tree aside and the new one into place. The fixture builds a version 1.0 install
 * under a QTemporaryDir, zips folders with zipFolder, and inspects two things: what is left beside
 * the installed tree, and the script in the private temporary folder. Most tests give /bin/true as
 * bash, so the script is only written. RelaunchScriptTest runs it with /bin/bash against a
 * sleeping child process.
 */
#include "Update/UpdateInstaller.h"

#include "InstallerFixtures.h"
#include "Update/InstallTree.h"
#include "support/QtPrinters.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace vintrel;
using namespace vintrel::testing;
using InstallKind = UpdateInstallError::Kind;

namespace {

class UpdateInstallerTest : public ::testing::Test {
protected:
    // Every test starts with a 1.0 install under "apps"; a subclass may call placeInstall again to
    // move it.
    UpdateInstallerTest() { placeInstall("apps"); }

    // Our program installed as <dir>/Vintrel, version 1.0; <dir> is the folder the swap works in.
    void placeInstall(const QString &relative)
    {
        // The folder holding the install is made 0755, so no one but the owner can write it;
        // ReplacesOnlyATreeInAFolderNoOneElseCanWrite shows that 0775 or 0777 makes the replace
        // fail.
        m_apps = m_dir.filePath(relative);
        QDir().mkpath(m_apps);
        ::chmod(QFile::encodeName(m_apps).constData(), 0755);
        m_installed = m_apps + "/Vintrel";
        // The tree is given marker(); the relaunch tests read that file as "1.0\n" or "2.0\n" to
        // learn which tree was started.
        writeTree(m_installed, "1.0", marker());
        // The folder for archives and the script is made 0700, so only the owner can reach it.
        m_temporary = m_dir.filePath("private");
        QDir().mkpath(m_temporary);
        ::chmod(QFile::encodeName(m_temporary).constData(), 0700);
    }

    UpdateInstaller::Setup setup() const
    {
        UpdateInstaller::Setup setup;
        // The executable must sit in the tree's bin folder; with the program directly in the tree,
        // the install fails with replaceFailed.
        setup.executable = m_installed + "/bin/vintrel";
        setup.identifier = testIdentifier;
        setup.temporaryFolder = m_temporary;
        // The script is written but not run, unless a test runs it itself.
        setup.bash = "/bin/true";
        // Process 1 is only written into the script; nothing waits on it, because the script is
        // not run here.
        setup.processId = 1;
        return setup;
    }

    // An archive of whatever `fill` puts into a fresh folder.
    QString archive(const std::function<void(const QString &)> &fill,
                    const QString &name = "update.zip")
    {
        // Each call fills a new content-N folder, numbered by the pre-increment from 1, so files
        // from an earlier row never reach a later archive.
        const QString content = m_dir.filePath("content-" + QString::number(++m_archives));
        QDir().mkpath(content);
        fill(content);
        const QString path = m_temporary + "/" + name;
        // Removes any archive already at this path, so each row zips into a path with no file.
        QFile::remove(path);
        // A failed zip is reported, but the path is still returned, so the row goes on and fails
        // at the install.
        EXPECT_TRUE(zipFolder(content, path));
        return path;
    }

    // What the install left beside our tree.
    QStringList leftovers() const
    {
        // Hidden entries are listed too, so a dot-named work folder or an aside copy would be
        // counted.
        QStringList entries =
            QDir(m_apps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        entries.removeAll("Vintrel");
        return entries;
    }
    QString script() const { return m_temporary + "/pelto-relaunch.sh"; }
    QString marker() const { return m_dir.filePath("started"); }

    // Owns every path the fixture makes; QTemporaryDir deletes it when the fixture is destroyed.
    QTemporaryDir m_dir;
    QString m_apps;
    QString m_installed;
    QString m_temporary;
    int m_archives = 0;
};

} // namespace

// From the rows: a shallower tree wins over a deeper one ("b" over "a/deep/Vintrel"), among trees
// at the same depth the first by name wins ("a" over "b"), and a hidden folder is still found.
TEST_F(UpdateInstallerTest, FindsTheTreeAtItsPlaceInTheArchive)
{
    const struct {
        const char *name;
        QStringList trees;
        QString expected;
    } cases[] = {
        {"one folder", {"Vintrel-2.0"}, "Vintrel-2.0"},
        {"in a subfolder", {"release/Vintrel"}, "release/Vintrel"},
        {"two side by side", {"b", "a"}, "a"},
        {"a shallow one before a deep one", {"a/deep/Vintrel", "b"}, "b"},
        {"hidden", {".Vintrel"}, ".Vintrel"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = archive([&](const QString &content) {
            for (const QString &tree : c.trees)
                writeTree(content + "/" + tree, "2.0");
        });
        // Every row announces version 2.0, and writeTree gives every tree that version, so the
        // only thing that varies is the tree's place in the archive.
        const auto result = UpdateInstaller::installAndRelaunch(zip, "2.0", setup());
        ASSERT_TRUE(result.ok()) << result.error().message().toStdString();

        // A successful install leaves exactly one new entry: the work folder.
        ASSERT_EQ(leftovers().size(), 1);
        const QString work = m_apps + "/" + leftovers()[0];
        // The work folder is named with a prefix and 36 uppercase hex digits and dashes, the
        // length of a UUID in text form.
        EXPECT_TRUE(
            QRegularExpression("^VintrelUpdate-[0-9A-F-]{36}$").match(leftovers()[0]).hasMatch());
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(work).constData(), &status), 0);
        // Masks with 07777 so the file-type bits are dropped and the permission bits must equal
        // 0700.
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        // Looks for the script line that moves the chosen tree over the installed path, with both
        // paths quoted by UpdateInstaller::shell. This line is how the test learns which tree was
        // picked.
        EXPECT_TRUE(readText(script()).contains(
            "  if /bin/mv -T -- " + UpdateInstaller::shell(work + "/" + c.expected).toUtf8() + " " +
            UpdateInstaller::shell(m_installed).toUtf8() + "; then"));
        // Removes this row's work folder, so the next row's leftovers start empty.
        QDir(work).removeRecursively();
    }
}

TEST_F(UpdateInstallerTest, RefusesWhatIsNotThisProgramAtTheAnnouncedVersion)
{
    // Returns a filler that writes a tree with the given version and identifier, so most rows
    // differ from an accepted archive in one value only.
    const auto tree = [](const QString &version, const QString &identifier = testIdentifier) {
        return [=](const QString &content) {
            writeTree(content + "/Vintrel", version, {}, identifier);
        };
    };
    const struct {
        const char *name;
        std::function<void(const QString &)> fill;
        const char *archiveName;
        InstallKind expected;
    } cases[] = {
        {"another program", tree("2.0", "org.example.other"), "update.zip",
         InstallKind::wrongBundle},
        {"another version", tree("2.1"), "update.zip", InstallKind::wrongBundle},
        {"a pre-release of it", tree("2.0-beta"), "update.zip", InstallKind::wrongBundle},
        {"bundle not JSON",
         [](const QString &content) {
             writeTree(content + "/Vintrel", "2.0");
             // Overwrites the bundle file written by writeTree with text that is not JSON.
             writeText(content + "/Vintrel/bundle.json", "identifier=app.vintrel.capture");
         },
         "update.zip", InstallKind::wrongBundle},
        {"version as a number",
         [](const QString &content) {
             writeTree(content + "/Vintrel", "2.0");
             writeText(content + "/Vintrel/bundle.json",
                       R"({"identifier": "app.vintrel.capture", "version": 2.0})");
         },
         "update.zip", InstallKind::wrongBundle},
        {"bundle over 64 KiB",
         [](const QString &content) {
             writeTree(content + "/Vintrel", "2.0");
             // Pads the otherwise valid JSON with 65536 spaces, pushing the file past 64 KiB, so
             // only the size can refuse it.
             writeText(content + "/Vintrel/bundle.json",
                       R"({"identifier": "app.vintrel.capture", "version": "2.0")" +
                           QByteArray(65536, ' ') + "}");
         },
         "update.zip", InstallKind::wrongBundle},
        {"no tree", [](const QString &content) { writeText(content + "/README", "hi"); },
         "update.zip", InstallKind::missingApp},
        {"a tree without its program",
         [](const QString &content) { writeText(content + "/Vintrel/bundle.json", "{}"); },
         "update.zip", InstallKind::missingApp},
        {"a launcher without the program it starts",
         [](const QString &content) {
             writeTree(content + "/Vintrel", "2.0");
             // The launcher in bin stays; only the program it starts under libexec is removed.
             QFile::remove(content + "/Vintrel/libexec/vintrel/vintrel");
         },
         "update.zip", InstallKind::missingApp},
        {"a link out of the tree",
         [](const QString &content) {
             writeTree(content + "/Vintrel", "2.0");
             // A relative link that climbs far enough to leave the tree from anywhere inside it.
             QFile::link("../../../../../etc", content + "/Vintrel/bin/data");
         },
         "update.zip", InstallKind::unpackFailed},
        {"an absolute link",
         [](const QString &content) {
             writeTree(content + "/Vintrel", "2.0");
             QFile::link("/etc/passwd", content + "/Vintrel/passwords");
         },
         "update.zip", InstallKind::unpackFailed},
        {"a disk image", tree("2.0"), "update.dmg", InstallKind::unsupportedArchive},
    };
    // In every row the refusal leaves nothing beside the installed tree, writes no script and
    // keeps the archive.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = archive(c.fill, c.archiveName);
        const auto result = UpdateInstaller::installAndRelaunch(zip, "2.0", setup());
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, c.expected);
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_FALSE(QFile::exists(script()));
        EXPECT_TRUE(QFile::exists(zip)); // the archive stays for the user
    }
}

// Version "2.0.0" in the bundle matches the announced "2.0", and an uppercase ".ZIP" extension is
// accepted.
TEST_F(UpdateInstallerTest, AcceptsTheSameVersionWrittenLongerAndACapitalisedExtension)
{
    const QString zip = archive(
        [](const QString &content) { writeTree(content + "/Vintrel", "2.0.0"); }, "UPDATE.ZIP");
    const auto result = UpdateInstaller::installAndRelaunch(zip, "2.0", setup());
    EXPECT_TRUE(result.ok());
}

TEST_F(UpdateInstallerTest, RefusesArchivesThatAreBrokenOrTooLarge)
{
    const QString page = m_temporary + "/page.zip";
    // A file with the .zip extension but page text inside, as a server error page might be; it
    // fails at unpacking.
    writeText(page, "<html>Not found</html>");
    EXPECT_EQ(UpdateInstaller::installAndRelaunch(page, "2.0", setup()).error().kind,
              InstallKind::unpackFailed);

    const QString zip =
        archive([](const QString &content) { writeTree(content + "/Vintrel", "2.0"); });
    UpdateInstaller::Setup small = setup();
    // The two files of the tree take more than 50 bytes, so the cap alone causes the refusal, and
    // the partial work folder must be gone afterwards.
    small.maximumUnpackedBytes = 50; // less than the tree's two files
    EXPECT_EQ(UpdateInstaller::installAndRelaunch(zip, "2.0", small).error().kind,
              InstallKind::unpackFailed);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST_F(UpdateInstallerTest, HostileArchivesLandNothingOutsideAndLeaveNothingOpen)
{
    // Where a climbing or absolute name or a link would lead: beside the folder we install in.
    const QString outside = m_dir.filePath("outside");
    QDir().mkpath(outside);
    const QByteArray absolute = QFile::encodeName(outside + "/absolute");
    // 1 MiB, the unpack cap in every row; the size rows below are measured against it.
    constexpr qint64 limit = 1 << 20;
    const auto good = [](const QString &content) { writeTree(content + "/Vintrel", "2.0"); };
    const auto zeros = [](const QString &path, qint64 bytes) {
        writeText(path, QByteArray(bytes, '\0'));
    };
    const auto mode = [](const QString &path, mode_t bits) {
        ::chmod(QFile::encodeName(path).constData(), bits);
    };

    // fill builds the folder, doctor rewrites the zipped archive, and refused gives the expected
    // error kind or none when the install must succeed.
    struct Case {
        const char *name;
        std::function<void(const QString &content)> fill;
        // Turns the zipped archive into the hostile one; false when it could not.
        std::function<bool(const QString &zip)> doctor;
        std::optional<InstallKind> refused; // none: accepted
    };
    const Case cases[] = {
        {"a climbing name",
         [&](const QString &content) {
             good(content);
             // The placeholder "xx/xx/" has the same length as "../../", and "lin_" below matches
             // "link", so the rewrite keeps every member name's length.
             writeText(content + "/xx/xx/outside/climbed", "x");
         },
         [](const QString &zip) { return renameMembers(zip, "xx/xx/", "../../"); }, std::nullopt},
        {"an absolute name",
         [&](const QString &content) {
             good(content);
             // A placeholder name of 'p' characters as long as the absolute path, so the rewrite
             // can swap one for the other.
             writeText(content + "/" + QString(absolute.size(), 'p'), "x");
         },
         [&](const QString &zip) {
             return renameMembers(zip, QByteArray(absolute.size(), 'p'), absolute);
         },
         InstallKind::unpackFailed},
        {"a link out",
         [&](const QString &content) {
             good(content);
             QFile::link(outside, content + "/Vintrel/data");
         },
         {},
         InstallKind::unpackFailed},
        {"a link out with a member written through it",
         [&](const QString &content) {
             good(content);
             QFile::link(outside, content + "/Vintrel/link");
             writeText(content + "/Vintrel/lin_/through", "x");
         },
         // unzip makes the folder first and then keeps it: the link never forms.
         [](const QString &zip) { return renameMembers(zip, "Vintrel/lin_/", "Vintrel/link/"); },
         std::nullopt},
        {"a link as bin",
         [&](const QString &content) {
             writeTree(content + "/Vintrel", "2.0");
             QDir(content + "/Vintrel/bin").removeRecursively();
             // bin itself becomes a link to a system folder, so the launcher would resolve outside
             // the tree.
             QFile::link("/usr/bin", content + "/Vintrel/bin");
         },
         {},
         InstallKind::unpackFailed},
        {"one member lying about its size",
         [&](const QString &content) {
             good(content);
             // 8 MiB of zeros declared as 100 bytes. The refusal shows that the cap counts bytes
             // actually written, not the sizes the archive declares.
             zeros(content + "/Vintrel/share/data", 8 * limit);
         },
         [](const QString &zip) { return declareSize(zip, "Vintrel/share/data", 100); },
         InstallKind::unpackFailed},
        {"many members lying a little each",
         [&](const QString &content) {
             good(content);
             // Eight parts of 512 KiB each are each under the 1 MiB cap alone, but together make 4
             // MiB; the refusal shows that the cap applies to the total.
             for (int i = 0; i < 8; ++i)
                 zeros(content + "/Vintrel/share/part-" + QString::number(i), limit / 2);
         },
         [](const QString &zip) {
             bool ok = true;
             for (int i = 0; i < 8; ++i)
                 ok = declareSize(zip, "Vintrel/share/part-" + QByteArray::number(i), 100) && ok;
             return ok;
         },
         InstallKind::unpackFailed},
        {"a cut archive", good,
         [](const QString &zip) { return QFile(zip).resize(QFileInfo(zip).size() / 2); },
         InstallKind::unpackFailed},
        {"another program's tree closed to its owner",
         [&](const QString &content) {
             writeTree(content + "/Vintrel", "2.0", {}, "org.example.other");
             // Both folders are 0500 and the tree names another program. The empty leftovers check
             // shows the installer still removes a tree it cannot write into.
             mode(content + "/Vintrel/bin", 0500);
             mode(content + "/Vintrel", 0500);
         },
         {},
         InstallKind::wrongBundle},
        {"open permission bits",
         [&](const QString &content) {
             good(content);
             // Accepted, but the loop further down requires that no group or other write bit is
             // left on anything unpacked.
             mode(content + "/Vintrel/bin/vintrel", 0777);
             mode(content + "/Vintrel/bundle.json", 0666);
             mode(content + "/Vintrel/bin", 0777);
             mode(content + "/Vintrel", 0777);
         },
         {},
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = archive(c.fill);
        if (c.doctor) {
            // A doctor that fails would leave an unchanged archive, so the row stops rather than
            // testing the wrong input.
            ASSERT_TRUE(c.doctor(zip));
        }
        UpdateInstaller::Setup bounded = setup();
        bounded.maximumUnpackedBytes = limit;
        const auto result = UpdateInstaller::installAndRelaunch(zip, "2.0", bounded);

        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        // In every row, accepted or not, the installed tree is still 1.0: nothing replaces it
        // before the script runs.
        EXPECT_TRUE(readText(m_installed + "/bundle.json").contains("\"1.0\""));
        if (c.refused) {
            // Compares optionals, so an unexpected success shows up as a mismatch instead of
            // reading error() from an ok result.
            EXPECT_EQ(result.ok() ? std::optional<InstallKind>() : result.error().kind, c.refused);
            EXPECT_EQ(leftovers(), QStringList());
            EXPECT_FALSE(QFile::exists(script()));
        } else {
            EXPECT_TRUE(result.ok()) << result.error().message().toStdString();
            // Expects one work folder only when the install succeeded, so a failure is not
            // reported twice.
            ASSERT_EQ(leftovers().size(), result.ok() ? 1 : 0);
        }
        for (const QString &left : leftovers()) {
            const QString work = m_apps + "/" + left;
            // Even for accepted archives, what lies on disk stays within the 1 MiB cap.
            EXPECT_LE(installtree::writtenBytes(work), limit);
            // Nobody but us may change what the relaunch starts.
            QDirIterator it(work,
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                struct stat status {};
                ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
                // Links are skipped because lstat reports the link's own mode, not that of what it
                // points to.
                if (!S_ISLNK(status.st_mode)) {
                    EXPECT_EQ(status.st_mode & (S_IWGRP | S_IWOTH), 0u) << path.toStdString();
                }
            }
            // Clears the work folder before the next row, whose leftovers check starts from empty.
            installtree::remove(work);
        }
        QFile::remove(script());
    }
    // Clears the content folders, including the 0500 ones from the closed-tree row.
    for (const QString &content : QDir(m_dir.path()).entryList({"content-*"}, QDir::Dirs))
        installtree::remove(m_dir.filePath(content));
}

// Each row breaks one rule about the place being replaced. Each must fail with replaceFailed and a
// fixed message, and leave no work folder and no script. The mode and the 1.0 tree are restored
// after each row.
TEST_F(UpdateInstallerTest, ReplacesOnlyATreeInAFolderNoOneElseCanWrite)
{
    const QString zip =
        archive([](const QString &content) { writeTree(content + "/Vintrel", "2.0"); });
    const struct {
        const char *name;
        std::function<void(UpdateInstaller::Setup &)> change;
    } cases[] = {
        {"folder open to everyone",
         [this](UpdateInstaller::Setup &) {
             ::chmod(QFile::encodeName(m_apps).constData(), 0777);
         }},
        {"folder open to the group",
         [this](UpdateInstaller::Setup &) {
             ::chmod(QFile::encodeName(m_apps).constData(), 0775);
         }},
        {"program outside a bin folder",
         [this](UpdateInstaller::Setup &s) { s.executable = m_installed + "/vintrel"; }},
        {"tree of another program",
         [this](UpdateInstaller::Setup &) {
             writeTree(m_installed, "1.0", marker(), "org.example.other");
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateInstaller::Setup changed = setup();
        c.change(changed);
        const auto result = UpdateInstaller::installAndRelaunch(zip, "2.0", changed);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().kind, InstallKind::replaceFailed);
        EXPECT_EQ(result.error().message(),
                  "Vintrel could not replace the installed app. You can still open the download "
                  "and unpack it yourself.");
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_FALSE(QFile::exists(script()));
        ::chmod(QFile::encodeName(m_apps).constData(), 0755);
        // Rewrites the installed tree, undoing the "tree of another program" row.
        writeTree(m_installed, "1.0", marker());
    }
}

TEST_F(UpdateInstallerTest, ScriptNeverWritesThroughWhatLiesAtItsName)
{
    const QString victim = m_dir.filePath("victim");
    writeText(victim, "keep me");
    // Puts a link to another file at the script's path before installing.
    QFile::link(victim, script());
    const QString zip =
        archive([](const QString &content) { writeTree(content + "/Vintrel", "2.0"); });
    ASSERT_TRUE(UpdateInstaller::installAndRelaunch(zip, "2.0", setup()).ok());
    // The install writes a new file in place of the link instead of writing through it, so the
    // file the link pointed to keeps its text.
    EXPECT_EQ(readText(victim), "keep me");
    EXPECT_FALSE(QFileInfo(script()).isSymLink());
    EXPECT_TRUE(readText(script()).startsWith("#!/bin/bash\n"));
}

TEST_F(UpdateInstallerTest, ScriptWaitsForTheProcessAndEndsByRemovingItself)
{
    // Every path contains a single quote and a space, so the expected lines show the quoting.
    UpdateInstaller::ScriptPaths paths;
    paths.processId = 4242;
    paths.installed = "/opt/it's mine/Vintrel";
    paths.replacement = "/opt/it's mine/VintrelUpdate-X/Vintrel";
    paths.aside = "/opt/it's mine/VintrelUpdate-X-previous";
    paths.work = "/opt/it's mine/VintrelUpdate-X";
    paths.archive = "/run/vintrel/Vintrel-Y.zip";
    paths.script = "/run/vintrel/pelto-relaunch.sh";
    const QStringList lines = UpdateInstaller::scriptText(paths).split('\n');
    EXPECT_EQ(lines.value(0), "#!/bin/bash");
    EXPECT_EQ(lines.value(2), "while /bin/kill -0 4242 2>/dev/null; do sleep 0.2; done");
    EXPECT_EQ(
        lines.value(4),
        R"(if /bin/mv -T -- '/opt/it'\''s mine/Vintrel' '/opt/it'\''s mine/VintrelUpdate-X-previous'; then)");
    EXPECT_EQ(lines.last(), "/bin/rm -f -- '/run/vintrel/pelto-relaunch.sh'");
    // The text has no final newline, so splitting on '\n' makes the rm line the last entry.
    EXPECT_FALSE(UpdateInstaller::scriptText(paths).endsWith('\n'));
    EXPECT_EQ(UpdateInstaller::shell("a'b"), R"('a'\''b')");
    // An empty argument still becomes a pair of quotes, so it stays one argument to the shell.
    EXPECT_EQ(UpdateInstaller::shell(""), "''");
}

namespace {

// The relaunch script run for real: a stand-in for this process, whose end lets it go on.
class RelaunchScriptTest : public UpdateInstallerTest {
protected:
    // The base constructor has already placed an install under "apps"; this one places a second
    // under a path with a quote and spaces, and the tests use only the second.
    RelaunchScriptTest()
    {
        // Quotes and spaces on every path the script names.
        placeInstall("it's my apps/and yours");
        // A child that sleeps 60 s; its process id is what the script waits on.
        m_standIn.start("/bin/sleep", {"60"});
        m_standIn.waitForStarted();
    }
    // Ends the child if a test has not, then waits up to 10000 ms for the script to delete itself,
    // so it has finished before the fixture's folder is removed.
    ~RelaunchScriptTest() override
    {
        m_standIn.kill();
        m_standIn.waitForFinished();
        waitFor([this] { return !QFile::exists(script()); }, 10000);
    }

    Result<Done, UpdateInstallError> install(const QString &zip)
    {
        UpdateInstaller::Setup running = setup();
        // Unlike the other tests, the script really runs, waiting on the sleeping child.
        running.bash = "/bin/bash";
        running.processId = m_standIn.processId();
        return UpdateInstaller::installAndRelaunch(zip, "2.0", running);
    }
    void endStandIn()
    {
        m_standIn.kill();
        m_standIn.waitForFinished();
    }
    QString installedVersion() const
    {
        // Takes the text between `"version": "` and the next quote; for `"version": "2.0"` that is
        // 2.0.
        return QString::fromUtf8(readText(m_installed + "/bundle.json"))
            .section("\"version\": \"", 1)
            .section('"', 0, 0);
    }

    QProcess m_standIn;
};

} // namespace

TEST_F(RelaunchScriptTest, ReplacesTheTreeAndStartsItOnceTheOldProcessEnds)
{
    const QString zip = archive(
        [this](const QString &content) { writeTree(content + "/Vintrel", "2.0", marker()); });
    // Right after the install the old tree is still in place and the script exists, waiting for
    // the child to end.
    ASSERT_TRUE(install(zip).ok());
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_TRUE(QFile::exists(script()));

    // Ending the child lets the script move the trees and start the new one, which writes "2.0\n"
    // to the marker.
    endStandIn();
    ASSERT_TRUE(waitFor([this] { return readText(marker()) == "2.0\n"; }, 10000));
    ASSERT_TRUE(waitFor([this] { return !QFile::exists(script()); }, 10000));
    EXPECT_EQ(installedVersion(), "2.0");
    // The work folder and the aside copy of the old tree are both gone, and the downloaded archive
    // is deleted.
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_FALSE(QFile::exists(zip));
}

TEST_F(RelaunchScriptTest, BlockedSwapPutsTheOldTreeBackAndStartsIt)
{
    const QString zip = archive(
        [this](const QString &content) { writeTree(content + "/Vintrel", "2.0", marker()); });
    ASSERT_TRUE(install(zip).ok());
    ASSERT_EQ(leftovers().size(), 1);
    // The new tree vanishes before the swap, so moving it in fails.
    QDir(m_apps + "/" + leftovers()[0] + "/Vintrel").removeRecursively();

    endStandIn();
    // The script moves the old tree back and starts it, so the marker reads "1.0\n".
    ASSERT_TRUE(waitFor([this] { return readText(marker()) == "1.0\n"; }, 10000));
    ASSERT_TRUE(waitFor([this] { return !QFile::exists(script()); }, 10000));
    EXPECT_EQ(installedVersion(), "1.0");
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_TRUE(QFile::exists(zip)); // kept: the update did not go in
}
