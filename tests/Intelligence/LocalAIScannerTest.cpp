/*
 * Checks how LocalAIScanner finds a copy of the model outside the program's own install folder. It
 * first walks known places under a fake home, then asks a `locate` index and checks each hit
 * against the catalogue. Each test writes copies with writeModel into a ModelTestEnvironment. It
 * points Options::locateProgram at a shell script from fakeLocate, or leaves it at a path nothing
 * writes to. It then calls firstInstall or indexHits with a cancel flag. The script records its
 * arguments in locate.args, so a test can tell whether the index was asked, and how.
 */
#include "Intelligence/Model/LocalAIScanner.h"

#include "ModelTestEnvironment.h"
#include "support/DrainEvents.h"
#include "support/QtPrinters.h"
#include "support/Sanitizers.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

const QString scannerHubRepo = LocalAICatalog::standard().hubDirectoryName;
const QString modelFolder = LocalAICatalog::standard().folderName;

class LocalAIScannerTest : public ::testing::Test {
protected:
    // A umask of 022 keeps the folders and files the tests create from being writable by group or
    // others, so only the case that sets 0777 gets a world-writable folder. The destructor puts
    // the old mask back.
    LocalAIScannerTest() : m_umask(::umask(022))
    {
        // Nothing in these tests writes a file at this path, so without fakeLocate the scan has no
        // index tool of the test's own to run.
        m_options.locateProgram = m_environment.path("no-locate");
    }
    ~LocalAIScannerTest() override { ::umask(m_umask); }

    QString home(const QString &relative) const { return m_environment.home() + "/" + relative; }
    // firstInstall is given this folder so that a copy there is never reported as one found
    // elsewhere.
    QString ownInstall() const { return m_catalog.installDirectory(m_environment.modelsFolder()); }

    std::optional<QString> scan()
    {
        // The flag is never set here, so these scans run to their end.
        std::atomic<bool> cancelled{false};
        return LocalAIScanner::firstInstall(m_catalog, ownInstall(), cancelled, m_options);
    }

    // A fake `locate`: records its arguments, then runs `body`.
    void fakeLocate(const QString &body)
    {
        const QString script = m_environment.path("locate");
        // The script's first line writes all its arguments, joined by spaces, to locate.args
        // before `body` runs. The file's existence shows the tool was started, and its content
        // shows what was asked.
        writeFile(script, ("#!/bin/sh\nprintf '%s\\n' \"$*\" > '" +
                           m_environment.path("locate.args") + "'\n" + body + "\n")
                              .toUtf8());
        // Owner read, write and execute let the scanner run the script directly.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_options.locateProgram = script;
    }

    ModelTestEnvironment m_environment;
    const LocalAICatalog m_catalog = smallCatalog();
    LocalAIScanner::Options m_options;
    mode_t m_umask;
};

} // namespace

// A hub snapshot copy wins over a Documents copy. locate.args never appears, so the index is not
// started once a walk has found a copy.
TEST_F(LocalAIScannerTest, AHubCacheCopyIsFoundFirstWithoutTheIndex)
{
    fakeLocate("exit 0");
    writeModel(m_catalog, home(".cache/huggingface/hub/" + scannerHubRepo + "/snapshots/abc123"));
    writeModel(m_catalog, home("Documents/" + modelFolder));
    EXPECT_EQ(scan(), home(".cache/huggingface/hub/" + scannerHubRepo + "/snapshots/abc123"));
    EXPECT_FALSE(QFileInfo::exists(m_environment.path("locate.args")));
}

TEST_F(LocalAIScannerTest, TheOwnInstallIsNeverACopyHoweverItIsReached)
{
    // A complete copy in the own install folder alone gives no result.
    writeModel(m_catalog, ownInstall());
    EXPECT_EQ(scan(), std::nullopt);

    // The own folder named through a link, and a link to it among the seeds.
    const QString viaLink = m_environment.path("modelsLink");
    // The own install is reached here through a linked models folder, and a link to it is planted
    // under the LM Studio tree. The exclusion must therefore hold after links are resolved, not
    // only on the literal path.
    ASSERT_TRUE(QFile::link(m_environment.modelsFolder(), viaLink));
    QDir().mkpath(home(".lmstudio/models/lmstudio-community"));
    ASSERT_TRUE(
        QFile::link(ownInstall(), home(".lmstudio/models/lmstudio-community/" + modelFolder)));
    std::atomic<bool> cancelled{false};
    EXPECT_EQ(LocalAIScanner::firstInstall(m_catalog, m_catalog.installDirectory(viaLink),
                                           cancelled, m_options),
              std::nullopt);
}

TEST_F(LocalAIScannerTest, WalksKeepToTheirDepthsNamesAndContainers)
{
    struct Case {
        const char *name;
        QString folder; // where a complete copy is written
        bool found;
        mode_t mode = 0755;
    };
    // Under Documents a copy four folders down is found but not one five down. node_modules, .git
    // and blobs are skipped, and only some .var/app containers are looked into. A folder of any
    // name holding the files counts. A copy inside an incomplete model-named folder is not
    // reached, and a world-writable folder is ignored.
    const Case cases[] = {
        {"level 4 below Documents", "Documents/a/b/c/" + modelFolder, true},
        {"level 5 below Documents", "Documents/a/b/c/d/" + modelFolder, false},
        {"inside node_modules", "Documents/node_modules/" + modelFolder, false},
        {"inside .git", "Documents/x/.git/" + modelFolder, false},
        {"inside blobs", "Downloads/blobs/" + modelFolder, false},
        {"an interesting container", ".var/app/com.harvelin.app/data/" + modelFolder, true},
        {"another container", ".var/app/org.example.Editor/data/" + modelFolder, false},
        {"a plain folder holding the files", "models/anything", true},
        {"inside an incomplete model folder",
         "Documents/" + modelFolder + "-old/inner/" + modelFolder, false},
        {"writable by everyone", "Documents/shared/" + modelFolder, false, 0777},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing home between cases keeps one case's copy from satisfying the next.
        QDir(m_environment.home()).removeRecursively();
        QDir().mkpath(m_environment.home());
        writeModel(m_catalog, home(c.folder));
        ::chmod(QFile::encodeName(home(c.folder)).constData(), c.mode);
        const auto found = scan();
        EXPECT_EQ(found.has_value(), c.found) << qPrintable(found.value_or("none"));
        if (c.found && found) {
            // Both sides are made canonical so that different spellings of the same folder still
            // match.
            EXPECT_EQ(LocalAIScanner::canonical(*found), LocalAIScanner::canonical(home(c.folder)));
        }
    }
}

TEST_F(LocalAIScannerTest, WalksNeverFollowFolderLinks)
{
    // The copy sits outside home and is reachable only through a folder link in Documents, so an
    // empty result shows that walks do not follow the link.
    writeModel(m_catalog, m_environment.path("outside/" + modelFolder));
    QDir().mkpath(home("Documents"));
    ASSERT_TRUE(QFile::link(m_environment.path("outside"), home("Documents/link")));
    EXPECT_EQ(scan(), std::nullopt);
}

TEST_F(LocalAIScannerTest, TheIndexIsAskedForExactNamesAndItsHitsChecked)
{
    const QString elsewhere = m_environment.path("elsewhere/" + modelFolder);
    writeModel(m_catalog, elsewhere);
    // A second copy whose weights are one byte too large.
    writeModel(m_catalog, m_environment.path("wrongSize"), {}, 1);
    // The index prints the wrong-size weights path and the same tokenizer.json path twice. Only
    // the good copy should come out, and only once.
    fakeLocate("echo '" + m_environment.path("wrongSize/model.safetensors") + "'\necho '" +
               elsewhere + "/tokenizer.json'\necho '" + elsewhere + "/tokenizer.json'\n");
    EXPECT_EQ(scan(), elsewhere);
    QFile args(m_environment.path("locate.args"));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // -b matches base names and -e keeps only existing files. The leading backslash makes each
    // name a glob, so locate matches the base name exactly rather than as a substring.
    EXPECT_EQ(QString::fromUtf8(args.readAll().trimmed()),
              "-b -e \\" + modelFolder + " \\model.safetensors \\tokenizer.json");

    std::atomic<bool> cancelled{false};
    // indexHits returns the checked hit paths themselves, with duplicates removed, while
    // firstInstall answered with the folder holding them.
    EXPECT_EQ(LocalAIScanner::indexHits(m_catalog, m_options, cancelled),
              QStringList{elsewhere + "/tokenizer.json"});
}

TEST_F(LocalAIScannerTest, AnIndexToolThatNeverEndsIsStoppedAndItsOutputUsed)
{
    const QString elsewhere = m_environment.path("elsewhere/" + modelFolder);
    writeModel(m_catalog, elsewhere);
    struct Case {
        const char *name;
        QString body;
        double limit;
    };
    // Both tools print the good folder first and then never exit. The expected result shows that
    // lines read before the tool is stopped still count.
    const Case cases[] = {
        // Two megabytes of output and no end: read while it runs, stopped at the cap.
        {"floods its pipe",
         "echo '" + elsewhere + "'\nyes /nothing/here | head -c 2000000\nexec sleep 600", 600},
        // Quiet and no end: stopped at the time limit, which leaves a busy machine the time to
        // start the tool and have its line written.
        {"stays silent", "echo '" + elsewhere + "'\nexec sleep 600", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fakeLocate(c.body);
        // In the flooding case a limit of 600 leaves the output cap, not the time limit, to stop
        // the tool.
        m_options.locateLimit = c.limit;
        std::atomic<bool> cancelled{false};
        // Run on another thread, so the test can bound its wait and cancel if the bound passes.
        auto result = QtConcurrent::run(
            [&] { return LocalAIScanner::indexHits(m_catalog, m_options, cancelled); });
        // Two megabytes read line by line: the sanitizer build's allocations slow it most.
        const bool finished =
            waitFor([&] { return result.isFinished(); }, sanitizers::hangBound(20000));
        if (!finished) {
            // The scan reads this test's catalog and options: it ends before they go.
            cancelled = true;
            result.waitForFinished();
        }
        // Asserted only after the join, so a hang fails the test without the worker outliving the
        // fixture.
        ASSERT_TRUE(finished);
        EXPECT_EQ(result.result(), QStringList{elsewhere});
    }
}

TEST_F(LocalAIScannerTest, CancellingStopsTheIndexToolAndAnswersNothing)
{
    const QString elsewhere = m_environment.path("elsewhere/" + modelFolder);
    writeModel(m_catalog, elsewhere);
    fakeLocate("echo '" + elsewhere + "'\nexec sleep 600");
    // With a limit of 600, only the cancel flag can end the tool within the wait below.
    m_options.locateLimit = 600;
    std::atomic<bool> cancelled{false};
    auto result = QtConcurrent::run([&] {
        return LocalAIScanner::firstInstall(m_catalog, ownInstall(), cancelled, m_options);
    });
    // locate.args appearing means the tool is running and has been asked, so cancelling now
    // reaches the index step. The copy it prints must still yield no answer.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(m_environment.path("locate.args")); }));
    cancelled = true;
    ASSERT_TRUE(waitFor([&] { return result.isFinished(); }, 20000));
    EXPECT_EQ(result.result(), std::nullopt);
}
