#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>

using namespace vintrel;

TEST(DiagnosticLoggerTest, LineIsUtcTimestampTwoSpacesAndTheMessageOnOneLine)
{
    const QDateTime moment(QDate(2024, 5, 1), QTime(9, 30, 15, 999), QTimeZone::utc());
    const QList<std::pair<QString, QString>> cases = {
        {"Captured 800×600", "2024-05-01T09:30:15Z  Captured 800×600\n"},
        {"", "2024-05-01T09:30:15Z  \n"},
        {"a\nb", "2024-05-01T09:30:15Z  a\\nb\n"},
        {"forged\r\n2024-01-01T00:00:00Z  fake",
         "2024-05-01T09:30:15Z  forged\\r\\n2024-01-01T00:00:00Z  fake\n"},
        {QString("x") + QChar(0x2028) + "y" + QChar(0x85),
         "2024-05-01T09:30:15Z  x\\u2028y\\u0085\n"},
        {"tab\tstays", "2024-05-01T09:30:15Z  tab\tstays\n"},
        // Control characters from outside text are shown, never passed on raw.
        {QString("one.png") + QChar(0) + ".png", "2024-05-01T09:30:15Z  one.png\\0.png\n"},
        {"\x1b[2Jcleared\x07\x7f", "2024-05-01T09:30:15Z  \\u001b[2Jcleared\\u0007\\u007f\n"},
        {QString("c1") + QChar(0x9b) + "2J", "2024-05-01T09:30:15Z  c1\\u009b2J\n"},
    };
    for (const auto &[message, line] : cases)
        EXPECT_EQ(DiagnosticLogger::formatLine(moment, message), line) << message.toStdString();
    // A local time is written in UTC.
    const QDateTime helsinki(QDate(2024, 5, 1), QTime(12, 30, 15), QTimeZone("Europe/Helsinki"));
    EXPECT_TRUE(DiagnosticLogger::formatLine(helsinki, "m").startsWith("2024-05-01T09:30:15Z  "));
    EXPECT_EQ(DiagnosticLogger::fileName(QDate(2024, 1, 9)), "vintrel-2024-01-09.log");
}

namespace {

class DiagnosticLoggerFileTest : public ::testing::Test {
protected:
    DiagnosticLoggerFileTest() : m_store(m_dir.filePath("preferences.json")) {}

    // A logger whose clock hands out the queued moments in turn, then keeps the last one.
    std::unique_ptr<DiagnosticLogger> logger()
    {
        return std::make_unique<DiagnosticLogger>(
            DiagnosticLogger::Setup{&m_store, [this] { return logs(); },
                                    [this] {
                                        std::lock_guard lock(m_clockMutex);
                                        const QDateTime now = m_moments.front();
                                        if (m_moments.size() > 1)
                                            m_moments.pop_front();
                                        return now;
                                    }});
    }
    QString logs() const { return m_dir.filePath("state/Vintrel/Logs"); }
    QByteArray logFile(const QDate &day) const
    {
        QFile file(QDir(logs()).filePath(DiagnosticLogger::fileName(day)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QDateTime local(int day, int hour, int minute)
    {
        return QDateTime(QDate(2024, 3, day), QTime(hour, minute), QTimeZone::systemTimeZone());
    }
    static QByteArray stamp(const QDateTime &moment)
    {
        return moment.toUTC().toString(Qt::ISODate).toUtf8();
    }

    QTemporaryDir m_dir;
    PreferenceStore m_store;
    std::mutex m_clockMutex;
    std::deque<QDateTime> m_moments;
};

} // namespace

TEST_F(DiagnosticLoggerFileTest, AppendsLinesInOrderToTheDaysFile)
{
    m_moments = {local(4, 10, 0)};
    auto log = logger();
    log->write("first");
    // A message cannot forge a line of its own: its line break stays in the line, escaped.
    log->write("second\n2024-01-01T00:00:00Z  forged");
    log->waitUntilWritten();
    auto again = logger(); // a later run appends to the same day's file
    again->write("third");
    again->waitUntilWritten();
    const QByteArray at = stamp(local(4, 10, 0));
    EXPECT_EQ(logFile(QDate(2024, 3, 4)), at + "  first\n" + at +
                                              "  second\\n2024-01-01T00:00:00Z  forged\n" + at +
                                              "  third\n");
}

TEST_F(DiagnosticLoggerFileTest, FileDayIsTakenAtWriteTimeAndTimestampAtCallTime)
{
    // The call happens just before local midnight; the write runs just after it.
    m_moments = {local(4, 23, 59), local(5, 0, 0)};
    auto log = logger();
    log->write("late");
    log->waitUntilWritten();
    EXPECT_EQ(logFile(QDate(2024, 3, 5)), stamp(local(4, 23, 59)) + "  late\n");
    EXPECT_EQ(logFile(QDate(2024, 3, 4)), "<missing>");
}

TEST_F(DiagnosticLoggerFileTest, SwitchIsOnUnlessABooleanFalseIsStored)
{
    m_moments = {local(6, 8, 0)};
    auto log = logger();
    EXPECT_TRUE(log->isEnabled());
    m_store.setString("diagnosticsEnabled", "false"); // not a Boolean: still on
    EXPECT_TRUE(log->isEnabled());

    log->setEnabled(false);
    EXPECT_EQ(m_store.object("diagnosticsEnabled"), QVariant(false));
    log->write("hidden");
    log->waitUntilWritten();
    EXPECT_FALSE(QFileInfo::exists(logs())); // no folder, no file

    log->setEnabled(true);
    log->write("shown");
    log->waitUntilWritten();
    EXPECT_EQ(logFile(QDate(2024, 3, 6)), stamp(local(6, 8, 0)) + "  shown\n");
}

TEST_F(DiagnosticLoggerFileTest, WhatIsNotARegularFileAtTheDaysFileCostsOnlyTheLines)
{
    m_moments = {local(4, 10, 0)};
    const QString path = QDir(logs()).filePath(DiagnosticLogger::fileName(QDate(2024, 3, 4)));
    const std::vector<std::pair<const char *, std::function<bool()>>> plants = {
        {"FIFO", [&] { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
        {"folder", [&] { return QDir().mkpath(path); }},
    };
    for (const auto &[name, plant] : plants) {
        SCOPED_TRACE(name);
        QDir(logs()).removeRecursively();
        QDir().mkpath(logs());
        ASSERT_TRUE(plant());
        auto log = logger();
        log->write("lost");
        auto written = std::async(std::launch::async, [&] { log->waitUntilWritten(); });
        if (written.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // Let the stuck writer go, so the test ends: a reader stays until it is done.
            const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            written.wait();
            ::close(reader);
            ADD_FAILURE() << "the logger waited on the " << name;
        }
    }
}

namespace {

// A logger with small bounds whose clock reads `now`, set by the test between writes.
class DiagnosticLoggerBoundsTest : public DiagnosticLoggerFileTest {
protected:
    std::unique_ptr<DiagnosticLogger> boundedLogger(qint64 maxFile, qint64 maxFolder)
    {
        DiagnosticLogger::Setup setup{&m_store, [this] { return logs(); },
                                      [this] {
                                          std::lock_guard lock(m_clockMutex);
                                          return m_now;
                                      }};
        setup.maxFileBytes = maxFile;
        setup.maxFolderBytes = maxFolder;
        return std::make_unique<DiagnosticLogger>(std::move(setup));
    }
    void setNow(const QDateTime &now)
    {
        std::lock_guard lock(m_clockMutex);
        m_now = now;
    }
    // Every file in the logs folder, by name, with its content.
    std::map<QString, QByteArray> folderContent() const
    {
        std::map<QString, QByteArray> files;
        const QDir dir(logs());
        for (const QString &name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                files[name] = file.readAll();
        }
        return files;
    }
    // The messages of a file's lines, without their timestamps.
    static QStringList messagesOf(const QByteArray &content)
    {
        QStringList messages;
        for (const QByteArray &line : content.split('\n')) {
            if (!line.isEmpty())
                messages << QString::fromUtf8(line.mid(line.indexOf("  ") + 2));
        }
        return messages;
    }

    QDateTime m_now = local(4, 10, 0);
};

} // namespace

TEST_F(DiagnosticLoggerBoundsTest, AMessageThatComesAgainIsCountedAndTheCountWrittenWhenTheRunEnds)
{
    const struct {
        const char *name;
        QStringList written;
        QStringList inFile; // after the logger was drained
    } cases[] = {
        {"a run ended by another message",
         {"a", "b", "b", "b", "c"},
         {"a", "b", "Repeated 2 more times: b", "c"}},
        {"one repeat", {"a", "a", "b"}, {"a", "Repeated once more: a", "b"}},
        {"a run still going when the log is drained",
         {"a", "b", "b"},
         {"a", "b", "Repeated once more: b"}},
        {"the same message again after another one", {"a", "b", "a"}, {"a", "b", "a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(logs()).removeRecursively();
        auto log = boundedLogger(1 << 20, 4 << 20);
        for (const QString &message : c.written)
            log->write(message);
        log->waitUntilWritten();
        EXPECT_EQ(messagesOf(logFile(QDate(2024, 3, 4))), c.inFile);
    }

    // Nothing else comes: the count shows by itself, a moment after the run began, stamped
    // with its last repeat.
    QDir(logs()).removeRecursively();
    const QString message = "Refused the URL http://example.com/: it is not a Vintrel URL";
    auto log = boundedLogger(1 << 20, 4 << 20);
    for (int second = 0; second <= 3; ++second) {
        setNow(local(4, 10, 0).addSecs(second));
        log->write(message);
    }
    EXPECT_TRUE(waitFor(
        [&] {
            return messagesOf(logFile(QDate(2024, 3, 4))) ==
                   QStringList{message, "Repeated 3 more times: " + message};
        },
        10000))
        << logFile(QDate(2024, 3, 4)).toStdString();
    EXPECT_TRUE(
        logFile(QDate(2024, 3, 4)).split('\n').at(1).startsWith(stamp(local(4, 10, 0).addSecs(3))));
}

TEST_F(DiagnosticLoggerBoundsTest, AFullFileIsSetAsideAndTheOldestFilesGoOnceTheFolderIsFull)
{
    // Another day's file and a file that is not ours, there before.
    QDir().mkpath(logs());
    const QByteArray older = QByteArray(150, 'o') + '\n';
    for (const auto &[name, bytes] : {std::pair{QString("vintrel-2024-03-01.log"), older},
                                      {QString("selftest.json"), QByteArray(500, 'j')}}) {
        QFile file(QDir(logs()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Lines of 40 bytes: a stamp of 20, two spaces, 17 of message and the line feed.
    auto log = boundedLogger(200, 600);
    for (int n = 1; n <= 40; ++n)
        log->write(QStringLiteral("line %1 .......").arg(n, 4, 10, QLatin1Char('0')));
    log->waitUntilWritten();

    const auto files = folderContent();
    QStringList names;
    qint64 ours = 0;
    for (const auto &[name, content] : files) {
        names << name;
        if (name == "selftest.json") {
            EXPECT_EQ(content.size(), 500) << "a file not of the log is left alone";
            continue;
        }
        ours += content.size();
        EXPECT_LE(content.size(), 200) << name.toStdString();
        EXPECT_TRUE(content.endsWith('\n')) << name.toStdString();
    }
    EXPECT_LE(ours, 600);
    // Five lines a file: the day's file holds the last five, its pieces the ones before, and
    // what went first was the older day, then the day's first pieces.
    EXPECT_EQ(names, (QStringList{"selftest.json", "vintrel-2024-03-04.6.log",
                                  "vintrel-2024-03-04.7.log", "vintrel-2024-03-04.log"}));
    EXPECT_EQ(messagesOf(files.at("vintrel-2024-03-04.log")).front(), "line 0036 .......");
    EXPECT_EQ(messagesOf(files.at("vintrel-2024-03-04.6.log")).front(), "line 0026 .......");

    // A later run goes on with the next piece.
    auto again = boundedLogger(200, 600);
    again->write(QStringLiteral("line 0041 ......."));
    again->waitUntilWritten();
    EXPECT_EQ(messagesOf(folderContent().at("vintrel-2024-03-04.log")),
              QStringList{"line 0041 ......."});
    EXPECT_EQ(messagesOf(folderContent().at("vintrel-2024-03-04.8.log")).front(),
              "line 0036 .......");
}
