/*
 * Tests the platform permission helpers against a fake display server and a fake desktop held for
 * each test. The two relaunch tests start real processes: one checks that a waiter script launches
 * a program only after a given process has ended, and the other checks that a failed relaunch
 * returns an error and never calls its quit callback. The last test checks three things: opening
 * settings makes no calls on the desktop, the instructions name the program, and the granted state
 * follows the fake display server's answers.
 */
#include "Platform/Permissions.h"
#include "support/FakeDesktop.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"
#include "support/WaitFor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class PermissionsTest : public ::testing::Test {
protected:
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // Both checks answer as told.
    void grant(bool screenCapture, bool synthesizesInput)
    {
        // Screen capture is answered by accessAnswer, which is a granted flag plus a reason that
        // is empty only when access is granted. Input synthesis is a plain flag.
        m_display->accessAnswer = {screenCapture,
                                   screenCapture ? QString() : QStringLiteral("untrusted")};
        m_display->synthesizesInput = synthesizesInput;
    }

    QTemporaryDir m_dir;
    // The tests set fields on these fakes (accessAnswer, synthesizesInput) and read back what was
    // recorded (calls).
    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
    ScopedShared<Desktop, FakeDesktop> m_desktop;
};

// The waiter reopens the program only once the old process has gone.
TEST_F(PermissionsTest, RelaunchWaiterStartsTheProgramOnlyAfterTheOldProcessEnded)
{
    const QString marker = path("reopened");
    const QString standIn = path("stand-in.sh");
    QFile script(standIn);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script does nothing but create the marker file, so the marker's existence shows that the
    // waiter launched it.
    script.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess old;
    // A sleeping process plays the old instance that the waiter must outlast. Its 30 seconds are
    // longer than every wait in this test.
    old.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(old.waitForStarted());
    ASSERT_TRUE(
        Permissions::startRelaunchWaiter(QStringLiteral("/bin/bash"), old.processId(), standIn));
    // Several of the waiter's polls pass while the old process lives.
    EXPECT_FALSE(waitFor([&] { return QFileInfo::exists(marker); }, 700));
    // Ending the old process is what should release the waiter. The 10 second limit leaves room
    // for its polling and for the script to start.
    old.kill();
    old.waitForFinished();
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(marker); }, 10000));
}

TEST_F(PermissionsTest, ARelaunchThatCannotStartStaysAndSaysWhy)
{
    bool quit = false;
    // A shell path that does not exist makes the start fail. The quit callback must then not run,
    // and the result must carry the message.
    const auto reopened = Permissions::relaunch({path("no-such-shell"), [&] { quit = true; }});
    EXPECT_FALSE(quit);
    ASSERT_FALSE(reopened);
    EXPECT_EQ(reopened.error().message(), QStringLiteral("Could not reopen Vintrel."));
}

TEST_F(PermissionsTest, LinksOpenNothingAndInstructionsNameTheProgram)
{
    permissionKinds::openSettings(PermissionKind::screenRecording);
    permissionKinds::openSettings(PermissionKind::accessibility);
    // Neither permission kind should reach the fake desktop through openSettings.
    EXPECT_TRUE(m_desktop->calls.isEmpty());
    EXPECT_TRUE(permissionKinds::instruction(PermissionKind::screenRecording)
                    .startsWith(QStringLiteral("This X session does not let Vintrel read")));
    EXPECT_TRUE(permissionKinds::instruction(PermissionKind::accessibility)
                    .endsWith(QStringLiteral("Enable XTEST, then reopen Vintrel.")));

    // Screen capture is refused while input synthesis is allowed. Each kind should follow its own
    // check, and the screen capture request should report failure while capture is refused.
    grant(false, true);
    EXPECT_FALSE(permissionKinds::isGranted(PermissionKind::screenRecording));
    EXPECT_TRUE(permissionKinds::isGranted(PermissionKind::accessibility));
    EXPECT_FALSE(Permissions::requestScreenCaptureIfNeeded());
}

} // namespace
