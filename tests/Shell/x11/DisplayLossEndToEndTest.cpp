// The real program on an X server of its own, which then goes away under it, as when a session
// ends or the server crashes with the editor open or a recording running.

#include "EndToEndFixture.h"
#include "Foundation/Json.h"

#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <csignal>

using namespace vintrel;

namespace {

// Each test runs twice, once per signal sent to the X server. The fixture starts an Xvfb of its
// own and launches the program on it, so ending that server takes its display away from the
// program under test and from nothing else.
class DisplayLossEndToEndTest : public vintrel::testing::EndToEndTest,
                                public ::testing::WithParamInterface<int> {
protected:
    // The base SetUp is not called, because it would start the program on the test's display.
    // startProgram runs only after m_environment names the new display, since prepareProfile
    // merges m_environment into the program's environment last.
    void SetUp() override
    {
        // -displayfd 1: the server picks a free display and prints its number once it
        // accepts connections.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x720x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        // If Xvfb cannot be started within five seconds, the test is skipped rather than failed.
        if (!m_server.waitForStarted(5000))
            GTEST_SKIP() << "Xvfb is not installed";
        QByteArray number;
        ASSERT_TRUE(waitFor(
            [&] {
                // Output is accumulated because the number may arrive in pieces; the newline marks
                // it complete.
                number += m_server.readAllStandardOutput();
                return number.contains('\n');
            },
            10000))
            << "Xvfb never named its display";
        // trimmed drops the newline, so a printed "12\n" becomes the display ":12".
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        m_environment.insert(QStringLiteral("DISPLAY"), m_display);
        startProgram();
    }

    void TearDown() override
    {
        // The base stops the program first, terminating it and killing it after ten seconds,
        // before the server goes.
        EndToEndTest::TearDown();
        // The server still runs here only when an assertion ended the test before the signal was
        // sent.
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
        // A killed server leaves its lock and socket behind.
        const QString number = m_display.mid(1);
        QFile::remove(QStringLiteral("/tmp/.X%1-lock").arg(number));
        QFile::remove(QStringLiteral("/tmp/.X11-unix/X%1").arg(number));
    }

    // The program's windows on its own display that are large enough to be the editor.
    int editorWindows() const
    {
        // xdotool is run directly, without xdotoolOn's retries. A failed or empty search counts
        // zero windows, and the caller's waitFor simply asks again.
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--classname"), QStringLiteral("^vintrel$")});
        if (!tool.waitForFinished(5000))
            return 0;
        int found = 0;
        for (const QString &id :
             QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            QProcess geometry;
            geometry.setProcessEnvironment(env);
            geometry.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), id});
            geometry.waitForFinished(5000);
            const QString text = QString::fromUtf8(geometry.readAllStandardOutput());
            // The text after "Geometry: " up to the 'x' is the width. For "800x600" the width 800
            // passes the 600 threshold, so a narrow panel is not taken for the editor.
            const QString size = text.section(QStringLiteral("Geometry: "), 1).trimmed();
            if (size.section(u'x', 0, 0).toInt() >= 600)
                ++found;
        }
        return found;
    }

    nlohmann::json historyIndex() const
    {
        QFile file(path("data/Vintrel/History/index.json"));
        if (!file.open(QIODevice::ReadOnly))
            return nlohmann::json::array();
        // With exceptions off, malformed or half-written JSON yields a discarded value instead of
        // throwing. Callers therefore check is_array before trusting the result.
        return nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    }

    QString logText() const
    {
        QString text;
        const QDir logs(path("state/Vintrel/Logs"));
        for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(logs.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    QProcess m_server;
    QString m_display; // the program's own X display
};

} // namespace

TEST_P(DisplayLossEndToEndTest, ALostDisplayEndsTheProgramWithStatusOneAndKeepsTheLastCapture)
{
    const int signal = GetParam();
    SCOPED_TRACE(signal == SIGKILL ? "server killed" : "server terminated");
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=edit")}), 0);
    ASSERT_TRUE(waitFor([&] { return editorWindows() > 0; }, 20000)) << "no editor came up";
    // One history entry shows that the full-screen grab was stored before the display goes.
    ASSERT_TRUE(waitFor([&] { return historyIndex().size() == 1; }, 10000));

    ::kill(pid_t(m_server.processId()), signal);
    // The program gets twenty seconds to notice the loss and exit by itself. A normal exit with
    // code 1 tells a deliberate exit from death by a signal.
    ASSERT_TRUE(m_first.waitForFinished(20000)) << "the program outlived its display";
    EXPECT_EQ(m_first.exitStatus(), QProcess::NormalExit) << "it crashed";
    EXPECT_EQ(m_first.exitCode(), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("The X display was lost")))
        << logText().toStdString();

    // The capture's entry, its picture and its annotations are whole.
    const nlohmann::json index = historyIndex();
    ASSERT_TRUE(index.is_array());
    ASSERT_EQ(index.size(), 1u);
    // A missing id yields an empty string, which the next assertion rejects.
    const QString id = QString::fromStdString(index[0].value("id", std::string()));
    ASSERT_FALSE(id.isEmpty());
    QImage picture;
    EXPECT_TRUE(picture.load(path("data/Vintrel/History/") + id + QStringLiteral(".png")));
    // The picture is 1280×720 because the capture was full screen on the 1280x720 Xvfb screen
    // started in SetUp.
    EXPECT_EQ(picture.size(), QSize(1280, 720));
    QFile annotations(path("data/Vintrel/History/") + id + QStringLiteral(".json"));
    ASSERT_TRUE(annotations.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        nlohmann::json::parse(annotations.readAll().toStdString(), nullptr, false).is_array());
}

TEST_P(DisplayLossEndToEndTest, ARecordingRunningWhenTheDisplayGoesIsFinishedAndNamedInTheLog)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty())
        GTEST_SKIP() << "ffprobe is not installed";
    const int signal = GetParam();
    SCOPED_TRACE(signal == SIGKILL ? "server killed" : "server terminated");
    const auto movies = [&] {
        return QDir(recordingsFolder()).entryList({QStringLiteral("pelto-*.mp4")}, QDir::Files);
    };
    ASSERT_EQ(launch({QStringLiteral("vintrel://record/demo")}), 0);
    // Exactly one movie file must appear, so that the file probed after the loss is the one this
    // recording wrote.
    ASSERT_TRUE(waitFor([&] { return movies().size() == 1; }, 20000)) << "no recording was started";
    // Two seconds recorded, as the panel window's title on that display counts them.
    ASSERT_TRUE(waitFor(
        [&] {
            QProcess search;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), m_display);
            search.setProcessEnvironment(env);
            search.start(QStringLiteral("xdotool"),
                         {"search", "--onlyvisible", "--name", "^Recording 0:0[2-9]"});
            return search.waitForFinished(5000) && !search.readAllStandardOutput().isEmpty();
        },
        20000))
        << "the recording never ran two seconds";

    ::kill(pid_t(m_server.processId()), signal);
    ASSERT_TRUE(m_first.waitForFinished(20000)) << "the program outlived its display";
    EXPECT_EQ(m_first.exitCode(), 1);
    // If no movie is listed, value(0) is empty and the folder itself gets probed, which fails the
    // is_object check.
    const QString movie = QDir(recordingsFolder()).filePath(movies().value(0));
    const nlohmann::json probed = probeMovie(movie);
    ASSERT_TRUE(probed.is_object()) << "the recording is not a playable movie";
    ASSERT_EQ(probed["streams"].size(), 1u);
    // The frame count is read as a JSON string, with a default of "0" so that stoi never sees a
    // missing field.
    EXPECT_GE(std::stoi(probed["streams"][0].value("nb_read_frames", std::string("0"))), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("kept at ") + movie)) << logText().toStdString();
}

// SIGTERM lets the server shut down in order, while SIGKILL drops it at once. Both must end the
// program the same way.
INSTANTIATE_TEST_SUITE_P(EndedServers, DisplayLossEndToEndTest,
                         ::testing::Values(SIGTERM, SIGKILL));
