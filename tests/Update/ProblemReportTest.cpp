#include "Update/ProblemReport.h"

#include "support/FakeDesktop.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::FakeDesktop;

namespace {

class ProblemReportTest : public ::testing::Test {
protected:
    ProblemReportTest()
    {
        QDir().mkpath(logs());
        QFile log(QDir(logs()).filePath("vintrel-2024-03-04.log"));
        if (log.open(QIODevice::WriteOnly))
            log.write("2024-03-04T10:00:00Z  Captured 800×600\n");
        QDir().mkpath(temporary());
    }
    QString logs() const { return m_dir.filePath("state/Vintrel/Logs"); }
    QString temporary() const { return m_dir.filePath("run/vintrel"); }
    QString archive() const { return QDir(temporary()).filePath("Vintrel-diagnostics.zip"); }

    // Runs one report to its end (the child process gets a generous safety limit); the line
    // it leaves for the user.
    QString report(ProblemReport::Setup setup)
    {
        setup.desktop = &m_desktop;
        ProblemReport report(std::move(setup));
        bool finished = false;
        QEventLoop loop;
        QObject::connect(&report, &ProblemReport::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        report.start();
        if (!finished)
            loop.exec();
        EXPECT_TRUE(finished);
        return report.outcome();
    }
    // A build that names a support address.
    ProblemReport::Setup setup() const
    {
        ProblemReport::Setup mailed{logs(), temporary()};
        mailed.supportAddress = QStringLiteral("support@vintrel.app");
        return mailed;
    }
    QStringList archiveEntries(const QString &path) const
    {
        QProcess unzip;
        unzip.start("/usr/bin/unzip", {"-Z1", path});
        if (!unzip.waitForFinished(20000))
            return {};
        return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    FakeDesktop m_desktop;
};

const QString mail = "open mailto:support@vintrel.app?subject=Vintrel%20problem%20report";

} // namespace

TEST_F(ProblemReportTest, ZipsTheLogsFolderRevealsItThenOpensTheMail)
{
    if (!QFile::exists("/usr/bin/zip") || !QFile::exists("/usr/bin/unzip"))
        GTEST_SKIP() << "zip and unzip are needed";
    // An earlier archive is replaced, and a link planted at its place is not followed.
    const QString victim = m_dir.filePath("victim");
    QFile(victim).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(victim, archive()));

    report(setup());
    EXPECT_EQ(m_desktop.calls, (QStringList{"reveal " + archive(), mail}));
    EXPECT_EQ(QFileInfo(victim).size(), 0);
    EXPECT_FALSE(QFileInfo(archive()).isSymLink());

    // The logs come under the program's name, so reports unpacked side by side tell apart.
    const QStringList entries = archiveEntries(archive());
    EXPECT_EQ(entries, (QStringList{"Vintrel/", "Vintrel/vintrel-2024-03-04.log"}))
        << entries.join(' ').toStdString();
    EXPECT_EQ(QDir(m_dir.filePath("state/Vintrel"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"Logs"})
        << "nothing is left beside the logs";

    // A second report leaves one archive, the newer one.
    m_desktop.calls.clear();
    report(setup());
    EXPECT_EQ(m_desktop.calls, (QStringList{"reveal " + archive(), mail}));
    EXPECT_EQ(QDir(temporary()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Vintrel-diagnostics.zip"});
}

TEST_F(ProblemReportTest, MailStillOpensWhenNoArchiveCanBeMade)
{
    ProblemReport::Setup missingTool = setup();
    missingTool.zipProgram = m_dir.filePath("no-such-zip");
    report(missingTool);
    EXPECT_EQ(m_desktop.calls, QStringList{mail});
    EXPECT_FALSE(QFile::exists(archive()));

    m_desktop.calls.clear();
    ProblemReport::Setup noPrivateFolder = setup();
    noPrivateFolder.temporaryFolder.clear();
    report(noPrivateFolder);
    EXPECT_EQ(m_desktop.calls, QStringList{mail});
}

// The build names no support address: the report is kept with the logs, shown, and the user
// is told where it is; no mail opens to an address nobody reads.
TEST_F(ProblemReportTest, WithoutASupportAddressTheReportStaysInTheLogsFolderAndSaysWhere)
{
    if (!QFile::exists("/usr/bin/zip") || !QFile::exists("/usr/bin/unzip"))
        GTEST_SKIP() << "zip and unzip are needed";
    ASSERT_STREQ(ProblemReport::defaultSupportAddress(), "");
    const ProblemReport::Setup unmailed{logs(), temporary()};
    EXPECT_FALSE(ProblemReport(unmailed).mailLink().isValid());
    const QString kept = QDir(logs()).filePath("Vintrel-diagnostics.zip");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_desktop.calls.clear();
        EXPECT_EQ(report(unmailed), "The report is saved as " + kept + ".");
        EXPECT_EQ(m_desktop.calls, QStringList{"reveal " + kept});
        // A second report replaces the first and never packs an archive into itself.
        const QStringList entries = archiveEntries(kept);
        EXPECT_EQ(entries, (QStringList{"Vintrel/", "Vintrel/vintrel-2024-03-04.log"}))
            << entries.join(' ').toStdString();
    }
    EXPECT_FALSE(QFile::exists(archive()));

    // Nothing is left behind, or shown, when zip cannot run.
    QFile::remove(kept);
    m_desktop.calls.clear();
    ProblemReport::Setup missingTool = unmailed;
    missingTool.zipProgram = m_dir.filePath("no-such-zip");
    EXPECT_EQ(report(missingTool), "The report could not be written: " + missingTool.zipProgram +
                                       " could not be started.");
    EXPECT_FALSE(QFile::exists(kept));
    EXPECT_TRUE(m_desktop.calls.isEmpty());
    EXPECT_EQ(QDir(m_dir.filePath("state/Vintrel"))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"Logs"});
}
