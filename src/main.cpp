// Vintrel: a screenshot and annotation tool that lives in the desktop's tray.

#include "App/AppModel.h"
#include "Foundation/Brand.h"
#include "Foundation/Descriptors.h"
#include "Foundation/InstanceProtocol.h"
#include "Foundation/MemoryPolicy.h"
#include "Foundation/ProgramFile.h"
#include "Platform/DisplayLossWatch.h"
#include "Platform/DisplayProbe.h"
#include "Platform/SingleInstance.h"
#include "Selftest/Selftest.h"
#include "Shell/ApplicationShell.h"
#include "Shell/StartRefusal.h"

#include <QApplication>

#include <csignal>
#include <cstring>
#include <optional>

using namespace vintrel;

namespace {

bool hasArgument(int argc, char **argv, const char *wanted)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], wanted) == 0)
            return true;
    }
    return false;
}

void setIdentity()
{
    QApplication::setApplicationName(QStringLiteral("Vintrel"));
    // Not the display name: Qt would append it to every window's title. Where the program's
    // name shows, it is written out as Brand::displayName().
    QApplication::setApplicationVersion(Brand::version());
    QApplication::setDesktopFileName(QStringLiteral("vintrel"));
}

// The self-test starts nothing else: no tray, socket, hotkeys or tracker, and needs no
// display.
int runSelftest(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setIdentity();
    return Selftest::runAndExitCode([]() -> AppModel & { return AppModel::shared(); });
}

int handOver(const QString &key, const QStringList &arguments)
{
    const auto sent = SingleInstance::send(key, ApplicationShell::messageFor(arguments));
    if (!sent)
        return startRefusal::tell(sent.error().message(), startRefusal::Screen::reachable);
    return 0;
}

// Why the launcher ended the launch, when it became the program only to say so; removed from
// the environment, so that nothing the program starts inherits it.
std::optional<QString> takeLauncherRefusal()
{
    if (!qEnvironmentVariableIsSet(instanceProtocol::refusalVariable))
        return std::nullopt;
    const QString reason = qEnvironmentVariable(instanceProtocol::refusalVariable);
    qunsetenv(instanceProtocol::refusalVariable);
    return reason;
}

} // namespace

int main(int argc, char **argv)
{
    memoryPolicy::keepLargeBuffersApart();
    programFile::adoptLauncherFromEnvironment();
    // What we inherited must not reach the programs we start: a helper that lives on would
    // keep it open for ever.
    descriptors::closeAllOnExec();
    // A write past a file-size limit (`ulimit -f`) then fails with its reason, as one onto a
    // full disk does, instead of ending the program with whatever was not yet saved.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::optional<QString> launcherRefusal = takeLauncherRefusal();
    if (!launcherRefusal && hasArgument(argc, argv, "--selftest"))
        return runSelftest(argc, argv);

    // The program is made for X11: a Wayland session reaches it through XWayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QString failure;
    if (!displayProbe::reachable(&failure))
        return startRefusal::tell(launcherRefusal.value_or(failure), startRefusal::Screen::none);
    if (launcherRefusal)
        return startRefusal::tell(*launcherRefusal, startRefusal::Screen::reachable);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    // One program per user and display, chosen before any window, tray icon or grab exists. A
    // later launch hands its arguments over without starting a GUI of its own.
    const QString key = displayProbe::displayKey();
    if (SingleInstance::isHeldElsewhere(key))
        return handOver(key, arguments);

    // Before the toolkit connects: the watch then learns of a lost display first.
    std::unique_ptr<DisplayLossWatch> displayLossWatch = DisplayLossWatch::open();
    QApplication app(argc, argv);
    setIdentity();
    // The toolkit's own controls and pop-ups in a style that paints with the palette it is
    // given, so they take the colours of the desktop's scheme with the windows around them.
    QApplication::setStyle(QStringLiteral("Fusion"));
    app.setQuitOnLastWindowClosed(false);
    // A termination from here on ends the program through its quit, never half-way.
    ApplicationShell shell;
    shell.quitOnSignals();
    auto elected = SingleInstance::elect(key);
    if (!elected)
        return startRefusal::tell(elected.error().message(), startRefusal::Screen::reachable);
    std::unique_ptr<SingleInstance> instance = std::move(elected).value();
    if (!instance)
        return handOver(key, arguments); // another launch won the race

    QObject::connect(instance.get(), &SingleInstance::messageReceived, &shell,
                     &ApplicationShell::handleMessage);
    shell.watchForLostDisplay(std::move(displayLossWatch));
    shell.start(arguments);
    return app.exec();
}
