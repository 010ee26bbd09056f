/*
 * Checks LaunchAtLogin's autostart file in a temporary config folder: writing it, leaving it alone
 * when it is already on, reading a hidden file as off, and removing it.
 */
#include "Platform/LaunchAtLogin.h"
#include "support/ScopedEnvironment.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

TEST(LaunchAtLogin, TheAutostartFileIsWrittenReadBackAndRemoved)
{
    QTemporaryDir dir;
    // The autostart path must follow XDG_CONFIG_HOME, which the next line checks.
    ScopedEnvironment config("XDG_CONFIG_HOME", dir.path().toUtf8());
    EXPECT_TRUE(LaunchAtLogin::autostartPath().startsWith(dir.path()));
    EXPECT_FALSE(LaunchAtLogin::isEnabled());
    // Off while off: nothing.
    EXPECT_TRUE(LaunchAtLogin::apply(false).ok());

    ASSERT_TRUE(LaunchAtLogin::apply(true, QStringLiteral("/opt/vintrel/bin/vintrel")).ok());
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    QFile file(LaunchAtLogin::autostartPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("Exec=/opt/vintrel/bin/vintrel\n"));
    file.close();
    // On while on: the file stays as it is.
    EXPECT_TRUE(LaunchAtLogin::apply(true, QStringLiteral("/elsewhere/vintrel")).ok());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/opt/vintrel/bin/vintrel"));
    file.close();

    // A file the user switched off reads as off.
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Hidden=true turns it off; apply(true) then switches it back on.
    file.write("Hidden=true\n");
    file.close();
    EXPECT_FALSE(LaunchAtLogin::isEnabled());

    ASSERT_TRUE(LaunchAtLogin::apply(true, QStringLiteral("/opt/vintrel/bin/vintrel")).ok());
    EXPECT_TRUE(LaunchAtLogin::isEnabled());
    ASSERT_TRUE(LaunchAtLogin::apply(false).ok());
    EXPECT_FALSE(QFile::exists(LaunchAtLogin::autostartPath()));
}
