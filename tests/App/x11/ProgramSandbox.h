/*
 * A gtest fixture that starts the program in SetUp with HOME and every XDG folder moved into a
 * temporary directory, waits until its instance socket appears, and stops it in TearDown. Tests
 * call launch for further runs with the same environment, so those find the same runtime folder
 * and socket, and windowTitled to ask xdotool whether a window with a given title shows. m_env,
 * filled in SetUp, is the state shared between the first process and every later launch.
 */
#pragma once

// The real program under the test's X server, in a private XDG sandbox: a fresh profile for
// every test, the first instance started and waited for, further launches run to their end.

#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vintrel::testing {

class ProgramSandbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        QDir root(m_sandbox.path());
        m_env = QProcessEnvironment::systemEnvironment();
        // One folder each for HOME and the five XDG variables set below.
        for (const char *name : {"home", "config", "data", "state", "cache", "run"})
            root.mkpath(QString::fromLatin1(name));
        // The XDG base directory rules require the runtime folder to be accessible to its owner
        // only.
        QFile::setPermissions(root.filePath("run"), QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner);
        m_env.insert("HOME", root.filePath("home"));
        m_env.insert("XDG_CONFIG_HOME", root.filePath("config"));
        m_env.insert("XDG_DATA_HOME", root.filePath("data"));
        m_env.insert("XDG_STATE_HOME", root.filePath("state"));
        m_env.insert("XDG_CACHE_HOME", root.filePath("cache"));
        m_env.insert("XDG_RUNTIME_DIR", root.filePath("run"));
        // Dropped so a platform chosen for the test run does not carry over, and the program uses
        // its default platform on DISPLAY.
        m_env.remove("QT_QPA_PLATFORM");
        m_first.setProcessEnvironment(m_env);
        m_first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_first.start(QStringLiteral(VINTREL_PROGRAM), {});
        ASSERT_TRUE(m_first.waitForStarted());
        // The socket file is the sign that the first instance is ready; SetUp fails if it takes
        // over 20 s.
        ASSERT_TRUE(waitFor([&] { return !socketFiles().isEmpty(); }, 20000))
            << "the program never opened its socket";
    }
    void TearDown() override
    {
        // Asks the program to quit first and kills it only if it has not ended after 10 s.
        if (m_first.state() != QProcess::NotRunning) {
            m_first.terminate();
            if (!m_first.waitForFinished(10000))
                m_first.kill();
        }
    }

    // The program's private runtime folder: its socket and temporary files.
    QString runtimeFolder() const { return m_sandbox.filePath("run/vintrel"); }

    QStringList socketFiles() const
    {
        // QDir::System is needed because a socket is not a regular file and would otherwise not be
        // listed.
        return QDir(runtimeFolder()).entryList({QStringLiteral("instance-*.socket")}, QDir::System);
    }

    // Runs a second launch to its end; its exit status.
    int launch(const QStringList &arguments)
    {
        QProcess second;
        second.setProcessEnvironment(m_env);
        second.start(QStringLiteral(VINTREL_PROGRAM), arguments);
        if (!second.waitForFinished(20000)) {
            second.kill();
            return -1;
        }
        // A crash and a timeout both give -1, so only a normal exit returns the program's own exit
        // code.
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    static bool windowTitled(const QString &title)
    {
        QProcess search;
        // The title is anchored with ^ and $, so only windows with exactly that name match.
        search.start(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("^%1$").arg(title)});
        search.waitForFinished(5000);
        // Any window id printed means a match; if xdotool fails or runs out of time, the output is
        // empty and the answer is false.
        return !search.readAllStandardOutput().trimmed().isEmpty();
    }

    QTemporaryDir m_sandbox;
    QProcessEnvironment m_env;
    QProcess m_first;
};

} // namespace vintrel::testing
