/*
 * Checks that a file notice reported before anyone listens is held until
 * ApplicationShell::reportFileNotices runs, then shows on the model's status line, and that the
 * same notice reported twice in a row reaches the log once. The fixture points a shared
 * DiagnosticLogger at a temporary Logs folder and reads back every file there; its destructor
 * resets the notice state.
 */
#include "App/AppModel.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/FileNotices.h"
#include "Foundation/Files.h"
#include "Shell/ApplicationShell.h"
#include "support/ModelFixture.h"
#include "support/ScopedShared.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::ScopedShared;

namespace {

class FileNoticeReportingTest : public vintrel::testing::ModelFixture {
protected:
    ~FileNoticeReportingTest() override { fileNotices::resetForTesting(); }

    QString logs() const { return m_logDir.filePath("Logs"); }
    QString loggedText()
    {
        // Log lines may still be pending; waiting first keeps the count from missing them.
        m_logger->waitUntilWritten();
        QString text;
        for (const QString &name : QDir(logs()).entryList(QDir::Files)) {
            QFile file(QDir(logs()).filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    QTemporaryDir m_logDir;
    ScopedShared<DiagnosticLogger> m_logger{
        std::make_shared<DiagnosticLogger>(DiagnosticLogger::Setup{
            nullptr, [this] { return logs(); }, [] { return QDateTime::currentDateTime(); }})};
};

} // namespace

TEST_F(FileNoticeReportingTest, ANoticeReachesTheLogAndTheStatusLineOnce)
{
    // Clears notices left by earlier tests, so only this test's texts are counted.
    fileNotices::resetForTesting();
    // Met while nobody listened yet, as when the settings load: it waits for the program.
    fileNotices::report(QStringLiteral("/p/preferences.json"),
                        QStringLiteral("The settings file could not be read; it was kept."));
    // The model belongs to the fixture, so the shared pointer gets a deleter that does nothing.
    const ScopedShared<AppModel> shared(std::shared_ptr<AppModel>(&model(), [](AppModel *) {}));
    ApplicationShell::reportFileNotices();
    // Delivery to the status line is queued, so events must run before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(model().status(),
              QStringLiteral("The settings file could not be read; it was kept."));

    fileNotices::report(QStringLiteral("/h/index.json"),
                        QStringLiteral("The history was saved nowhere."));
    // A repeat of the same path and text; the log check below expects a single line for it.
    fileNotices::report(QStringLiteral("/h/index.json"),
                        QStringLiteral("The history was saved nowhere."));
    QCoreApplication::processEvents();
    EXPECT_EQ(model().status(), QStringLiteral("The history was saved nowhere."));
    const QString logged = loggedText();
    EXPECT_EQ(logged.count(QStringLiteral("The settings file could not be read")), 1)
        << logged.toStdString();
    EXPECT_EQ(logged.count(QStringLiteral("The history was saved nowhere.")), 1)
        << logged.toStdString();
}
