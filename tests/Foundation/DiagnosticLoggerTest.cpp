#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"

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
