// A program that saves, re-annotates and retitles history shots is killed with SIGKILL at
// random moments. After every kill the folder must read back: the index decodes, every row's
// image and annotation file decode, and the rows are exactly what the reported saves explain.

#include "Foundation/Json.h"
#include "Markup/AnnotationJson.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <signal.h>

using namespace vintrel;

namespace {

constexpr int keepCount = 5;

// How many kills: a few hundred in the regular run, more when asked for.
int killCount()
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("VINTREL_HISTORY_CRASH_KILLS", &ok);
    return ok && asked > 0 ? asked : 200;
}

// A kill ends the process, not the machine, so the page cache survives it: a memory-backed
// folder keeps each job short, and kills land at every stage of the work.
QString scratchBase()
{
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    if (shm.isDir() && shm.isWritable())
        return shm.filePath();
    return QDir::tempPath();
}

using Ids = std::vector<QString>;

// What a save does to the order of the index: its row first, then, once its sweep has run,
// at most keepCount rows.
Ids afterSave(Ids rows, const QString &id, bool swept = true)
{
    std::erase(rows, id);
    rows.insert(rows.begin(), id);
    if (swept && rows.size() > std::size_t(keepCount))
        rows.resize(keepCount);
    return rows;
}

// The row ids of the index, or a failure that says what did not read back.
::testing::AssertionResult readFolder(const QDir &folder, Ids &rows)
{
    rows.clear();
    QFile index(folder.filePath("index.json"));
    if (!index.exists())
        return ::testing::AssertionSuccess();
    if (!index.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "index unreadable";
    const auto document = json::parse(index.readAll());
    if (!document || !document->is_array())
        return ::testing::AssertionFailure() << "index does not decode";
    static const QRegularExpression date(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"));
    for (const json::Json &row : *document) {
        const auto id = json::readString(row, "id");
        const auto createdAt = json::readString(row, "createdAt");
        if (!id || !createdAt || !date.match(*createdAt).hasMatch())
            return ::testing::AssertionFailure() << "a row does not decode";
        const QString name = id->toUpper();
        if (QImageReader(folder.filePath(name + ".png"), "png").read().isNull())
            return ::testing::AssertionFailure() << "image of " << name.toStdString();
        QFile notes(folder.filePath(name + ".json"));
        if (!notes.open(QIODevice::ReadOnly) || !annotationJson::fromBytes(notes.readAll()))
            return ::testing::AssertionFailure() << "annotations of " << name.toStdString();
        rows.push_back(name);
    }
    return ::testing::AssertionSuccess();
}

// Reads whole lines from the program until `done` says stop; false on a timeout.
bool readLines(QProcess &program, QList<QByteArray> &lines,
               const std::function<bool(const QByteArray &)> &done)
{
    for (;;) {
        while (program.canReadLine()) {
            const QByteArray line = program.readLine().trimmed();
            lines.append(line);
            if (done(line))
                return true;
        }
        if (!program.waitForReadyRead(10000))
            return false;
    }
}

} // namespace

TEST(HistoryCrash, AKilledWriterLeavesAHistoryThatReadsBack)
{
    QTemporaryDir dir(scratchBase() + QStringLiteral("/vintrel-history-crash-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("History"));
    const QString preferences = dir.filePath(QStringLiteral("preferences.json"));
    QRandomGenerator random(20240620);

    QProcess program;
    program.start(testPaths::historyCrashChild(), {dir.filePath("warm-up")});
    ASSERT_TRUE(program.waitForStarted(10000));
    QList<QByteArray> lines;
    ASSERT_TRUE(readLines(program, lines, [](const QByteArray &l) { return l == "ready"; }));

    Ids rows;
    int reportedSaves = 0;
    int unreportedSaves = 0;
    for (int kill = 0; kill < killCount(); ++kill) {
        SCOPED_TRACE(kill);
        QStringList request{folder, preferences, QString::number(random.generate())};
        request += QStringList(rows.begin(), rows.end());
        program.write(request.join(QLatin1Char(' ')).toUtf8() + '\n');

        // The second job tells how long a job takes here (the first also pays for first
        // uses); the kill falls somewhere within the next two.
        lines.clear();
        pid_t worker = 0;
        int jobs = 0;
        qint64 jobMicroseconds = 0;
        ASSERT_TRUE(readLines(program, lines, [&](const QByteArray &line) {
            if (line.startsWith("worker "))
                worker = pid_t(line.mid(7).toLongLong());
            else if (++jobs == 2)
                jobMicroseconds = line.split(' ').value(2).toLongLong();
            return worker > 0 && jobs >= 2;
        })) << "the worker never did its first jobs";
        QThread::usleep(unsigned(random.bounded(quint64(2 * jobMicroseconds + 1))));
        ASSERT_EQ(::kill(worker, SIGKILL), 0);
        ASSERT_TRUE(readLines(program, lines, [](const QByteArray &l) { return l == "ended"; }));

        Ids expected = rows;
        for (const QByteArray &line : lines) {
            if (line.startsWith("saved ")) {
                expected =
                    afterSave(expected, QString::fromLatin1(line.split(' ').value(1)).toUpper());
                ++reportedSaves;
            }
        }
        ASSERT_TRUE(readFolder(QDir(folder), rows));
        // The job the kill interrupted may have finished without being reported: its row is
        // first, and its sweep may or may not have run.
        if (rows != expected) {
            ASSERT_FALSE(rows.empty());
            const bool explained = rows == afterSave(expected, rows.front(), true) ||
                                   rows == afterSave(expected, rows.front(), false);
            ASSERT_TRUE(explained) << "the index lost or reordered a reported save";
            ++unreportedSaves;
        }
    }
    program.closeWriteChannel();
    program.waitForFinished(10000);
    // The check means something only when the kills met real work.
    EXPECT_GT(reportedSaves, killCount() / 3);
    RecordProperty("reportedSaves", reportedSaves);
    RecordProperty("unreportedSaves", unreportedSaves);
}
