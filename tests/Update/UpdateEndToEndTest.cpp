#include "Update/UpdateService.h"

#include "BuildInfo.h"
#include "InstallerFixtures.h"
#include "Update/UpdateInstaller.h"
#include "UpdateTestEnvironment.h"
#include "support/ManualScheduler.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

using namespace vintrel;
using namespace vintrel::testing;

// The whole road of an update, on a copy of an installed tree: the feed offers 2.0, the
// download lands, the installer unpacks and checks it, the program ends, and the relaunch
// script swaps the trees and starts the new program.
TEST(UpdateEndToEnd, ACopiedInstallTreeIsReplacedByTheOfferedVersionAndStarted)
{
    UpdateTestEnvironment env;
    const QString apps = env.path("apps");
    const QString installed = apps + "/Vintrel";
    const QString started = env.path("started");
    const QString temporary = env.path("private");
    QDir().mkpath(apps);
    QDir().mkpath(temporary);
    QDir().mkpath(env.path("downloads"));
    ::chmod(QFile::encodeName(apps).constData(), 0755);
    ::chmod(QFile::encodeName(temporary).constData(), 0700);
    const QString identifier = QString::fromUtf8(build::identifier);
    writeTree(installed, "1.0", started, identifier);

    // The update as the maker ships it: the tree in a zip, served with the feed.
    writeTree(env.path("release/Vintrel-2.0"), "2.0", started, identifier);
    const QString zip = env.path("release.zip");
    ASSERT_TRUE(zipFolder(env.path("release"), zip));
    QFile archive(zip);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    TestHttpServer server;
    server.respond("/files/Vintrel-2.0.zip", TestHttpServer::Response::withBody(archive.readAll()));
    server.respond("/version.json",
                   TestHttpServer::Response::withBody(
                       "{\"version\": \"2.0\", \"url\": \"" +
                       server.url("/files/Vintrel-2.0.zip").toString().toUtf8() + "\"}"));

    // The running program: a process that ends when the update tells it to.
    QProcess program;
    program.start("/bin/sleep", {"60"});
    ASSERT_TRUE(program.waitForStarted());
    const qint64 programId = program.processId();

    ManualScheduler scheduler;
    UpdateService::Setup setup;
    setup.scheduler = &scheduler;
    setup.feedUrls = QList<QUrl>{server.url("/version.json")};
    setup.allowLoopbackHttp = true;
    setup.currentVersion = "1.0";
    setup.downloadFolder = [&] { return env.path("downloads"); };
    setup.installer = [&](const QString &file, const QString &version, std::stop_token) {
        UpdateInstaller::Setup install;
        install.executable = installed + "/bin/vintrel";
        install.temporaryFolder = temporary;
        install.processId = programId;
        return UpdateInstaller::installAndRelaunch(file, version, install);
    };
    setup.terminate = [&] { program.kill(); };
    setup.showWindow = [] {};
    setup.closeWindow = [] {};
    UpdateService updates(std::move(setup));

    updates.check(true);
    ASSERT_TRUE(waitFor([&] { return updates.uiState().is(UpdateUIState::Kind::available); }));
    updates.installAvailableUpdate();
    ASSERT_TRUE(waitFor([&] { return program.state() == QProcess::NotRunning; }, 20000))
        << updates.status().toStdString();

    ASSERT_TRUE(waitFor([&] { return readText(started) == "2.0\n"; }, 10000));
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(temporary + "/pelto-relaunch.sh"); }, 10000));
    EXPECT_TRUE(readText(installed + "/bundle.json").contains("\"version\": \"2.0\""));
    // Nothing of the update is left: no work folder, no old tree, no download.
    EXPECT_EQ(QDir(apps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Vintrel"});
    EXPECT_EQ(QDir(env.path("downloads")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The program quits (its update service goes) while unzip still writes the new tree: unzip is
// stopped at once, and neither its folder nor the download stays behind.
TEST(UpdateEndToEnd, AQuitWhileTheUpdateUnpacksStopsUnzipAndLeavesNothingBehind)
{
    UpdateTestEnvironment env;
    const QString apps = env.path("apps");
    const QString installed = apps + "/Vintrel";
    const QString temporary = env.path("private");
    for (const QString &folder : {apps, temporary, env.path("downloads")})
        QDir().mkpath(folder);
    ::chmod(QFile::encodeName(apps).constData(), 0755);
    ::chmod(QFile::encodeName(temporary).constData(), 0700);
    const QString identifier = QString::fromUtf8(build::identifier);
    writeTree(installed, "1.0", {}, identifier);

    // An unzip that lists a small archive, then writes one file and takes its time with the
    // rest, as a large update on a slow disk does.
    const QString unzipPid = env.path("unzip.pid");
    const QString unzip = env.path("slow-unzip");
    writeText(unzip,
              "#!/bin/sh\n"
              "if [ \"$1\" = -Zt ]; then echo '1 file, 100 bytes uncompressed'; exit 0; fi\n"
              "for last; do :; done\n"
              "echo partial > \"$last/partial\"\n"
              "echo $$ > " +
                  UpdateInstaller::shell(unzipPid).toUtf8() +
                  "\n"
                  "exec sleep 300\n",
              0755);

    TestHttpServer server;
    server.respond("/files/Vintrel-2.0.zip", TestHttpServer::Response::withBody("PK-not-read"));
    server.respond("/version.json",
                   TestHttpServer::Response::withBody(
                       "{\"version\": \"2.0\", \"url\": \"" +
                       server.url("/files/Vintrel-2.0.zip").toString().toUtf8() + "\"}"));
    ManualScheduler scheduler;
    UpdateService::Setup setup;
    setup.scheduler = &scheduler;
    setup.feedUrls = QList<QUrl>{server.url("/version.json")};
    setup.allowLoopbackHttp = true;
    setup.currentVersion = "1.0";
    setup.downloadFolder = [&] { return env.path("downloads"); };
    setup.installer = [&](const QString &file, const QString &version, std::stop_token stop) {
        UpdateInstaller::Setup install;
        install.executable = installed + "/bin/vintrel";
        install.temporaryFolder = temporary;
        install.unzip = unzip;
        install.stop = std::move(stop);
        return UpdateInstaller::installAndRelaunch(file, version, install);
    };
    setup.terminate = [] { ADD_FAILURE() << "an unpacking that was stopped installed nothing"; };
    setup.showWindow = [] {};
    setup.closeWindow = [] {};
    auto updates = std::make_unique<UpdateService>(std::move(setup));

    updates->check(true);
    ASSERT_TRUE(waitFor([&] { return updates->uiState().is(UpdateUIState::Kind::available); }));
    updates->installAvailableUpdate();
    // The shell makes the file before it writes the number: only a whole line is the pid (an
    // empty one read as 0, which kill() takes for the test's own process group).
    pid_t unzipProcess = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            const QByteArray text = readText(unzipPid);
            unzipProcess = text.endsWith('\n') ? pid_t(text.trimmed().toInt()) : 0;
            return unzipProcess > 0;
        },
        20000))
        << "unzip never started";

    updates.reset(); // as the quit drops it
    EXPECT_NE(::kill(unzipProcess, 0), 0) << "unzip still runs";
    EXPECT_EQ(QDir(apps).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Vintrel"});
    EXPECT_EQ(QDir(env.path("downloads")).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(env.log().contains("Update install stopped by the quit"))
        << env.log().toStdString();
}
