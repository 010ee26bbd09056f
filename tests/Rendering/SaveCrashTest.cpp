// Automatic saves into the screenshots folder are killed with SIGKILL at random moments. After
// every kill each file under a visible name must be a whole picture, and the next save must
// take away what the killed one left.

#include "Rendering/ExportService.h"
#include "support/TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <signal.h>

using namespace vintrel;

namespace {

constexpr int kills = 30;

bool waitForLine(QProcess &program, const QByteArray &prefix, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        while (program.canReadLine()) {
            if (program.readLine().startsWith(prefix))
                return true;
        }
        program.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
    return false;
}

} // namespace

TEST(SaveCrashTest, AKilledSaveNeverLeavesAPartialFileAndTheNextSaveSweepsItsTemporary)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    int hidden = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        child.start(testPaths::saveCrashChild(), {folder});
        ASSERT_TRUE(waitForLine(child, "ready", 20000));
        // Some rounds first let a save through, so kills land at every stage of one.
        if (round % 2 == 1) {
            ASSERT_TRUE(waitForLine(child, "saved", 20000));
        }
        QThread::usleep(QRandomGenerator::global()->bounded(400000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished(10000);

        const QDir shots(folder);
        for (const QString &name : shots.entryList(QDir::Files | QDir::System)) {
            SCOPED_TRACE(name.toStdString());
            QImage picture;
            EXPECT_TRUE(picture.load(shots.filePath(name), "PNG")) << "a partial file";
            EXPECT_EQ(picture.size(), QSize(1200, 900));
        }
        hidden += int(shots.entryList(QDir::Files | QDir::Hidden).size() -
                      shots.entryList(QDir::Files).size());
    }
    RecordProperty("temporaries left by kills", hidden);

    QImage bitmap(4, 4, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::red);
    const ExportService::FileFormat png{QStringLiteral("image/png"), QStringLiteral("png"), {}};
    ASSERT_TRUE(
        ExportService::saveToFolder(Image::fromQImage(bitmap, 1), png, folder, std::nullopt));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QDir(folder).entryList(QDir::Files | QDir::System))
        << "a temporary file outlived the next save";
}
