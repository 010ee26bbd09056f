#include "Platform/SingleInstance.h"
#include "Platform/DesktopEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace vintrel;

TEST(SingleInstance, TheFirstWinsAndALaterLaunchHandsItsMessageOver)
{
    QTemporaryDir dir;
    auto first = SingleInstance::elect(QStringLiteral(":7"), dir.path());
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(first.value() != nullptr);
    auto second = SingleInstance::elect(QStringLiteral(":7"), dir.path());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value(), nullptr);
    // Another display has its own instance.
    auto other = SingleInstance::elect(QStringLiteral(":8"), dir.path());
    ASSERT_TRUE(other.ok());
    EXPECT_NE(other.value(), nullptr);

    QByteArray received;
    QObject::connect(first.value().get(), &SingleInstance::messageReceived,
                     [&](const QByteArray &message) { received = message; });
    const QByteArray message("vintrel://grab/area?then=copy,pin");
    std::thread sender([&] {
        EXPECT_TRUE(SingleInstance::send(QStringLiteral(":7"), message, 5, dir.path()).ok());
    });
    while (received.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sender.join();
    EXPECT_EQ(received, message);

    // Too long to hand over: refused before anything is sent.
    const auto tooLong = SingleInstance::send(
        QStringLiteral(":7"), QByteArray(SingleInstance::maxMessageBytes + 1, 'x'), 1, dir.path());
    EXPECT_FALSE(tooLong.ok());
}

TEST(SingleInstance, ASocketLeftByADeadProgramIsReplaced)
{
    QTemporaryDir dir;
    QFile stale(dir.filePath("instance-_9.socket"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    auto elected = SingleInstance::elect(QStringLiteral(":9"), dir.path());
    ASSERT_TRUE(elected.ok());
    ASSERT_NE(elected.value(), nullptr);
    EXPECT_TRUE(elected.value()->socketPath().endsWith("instance-_9.socket"));
}

TEST(DesktopEntry, ExecLinesQuoteWhatTheFormatReserves)
{
    struct Case {
        const char *path;
        const char *argument;
    };
    const Case cases[] = {
        {"/usr/bin/vintrel", "/usr/bin/vintrel"},
        {"/opt/My Apps/vintrel", "\"/opt/My Apps/vintrel\""},
        {"/opt/a$b/vintrel", "\"/opt/a\\\\$b/vintrel\""},
        {"/opt/100%/vintrel", "/opt/100%%/vintrel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(desktopEntry::execArgument(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.argument));
    }
    const QString entry = desktopEntry::text(QStringLiteral("/usr/bin/vintrel"));
    EXPECT_TRUE(entry.contains("Exec=/usr/bin/vintrel %u\n"));
    EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/vintrel;x-scheme-handler/pelto;\n"));
    EXPECT_FALSE(desktopEntry::text(QStringLiteral("/usr/bin/vintrel"), true).contains("%u"));
}
