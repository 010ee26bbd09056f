#include "Shell/ApplicationShell.h"

#include "App/AppCommand.h"
#include "App/AppModel.h"
#include "App/CaptureViews.h"
#include "App/FrontmostTracker.h"
#include "App/HotkeyCenter.h"
#include "Design/Tokens/ApplicationPalette.h"
#include "Design/Tokens/PeltoAppIcon.h"
#include "Foundation/Background.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/FileNotices.h"
#include "Foundation/InstanceProtocol.h"
#include "Foundation/PreferenceStore.h"
#include "Foundation/ProgramFile.h"
#include "Foundation/Scheduler.h"
#include "Foundation/SharedInstance.h"
#include "Intelligence/Model/LocalAIDiscovery.h"
#include "MenuBar/CapturePopoverController.h"
#include "MenuBar/TrayController.h"
#include "Platform/AppActivationCoordinator.h"
#include "Platform/DesktopEntry.h"
#include "Platform/DisplayLossWatch.h"
#include "Platform/Permissions.h"
#include "Preferences/PermissionCoach.h"
#include "Preferences/SetupController.h"
#include "Recording/RecordingService.h"
#include "Shell/URLSchemeHandler.h"
#include "Shell/WindowCaptureViews.h"
#include "Update/UpdateService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QUrl>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vintrel {

namespace {

int signalPipe[2] = {-1, -1};

// How long a lost display leaves for writing the history and the saves still under way.
constexpr unsigned lostDisplaySaveSeconds = 5;
// How long the quit may take in all, and how long of it background work has to end.
constexpr unsigned quitBoundSeconds = 8;
constexpr int workerBoundMs = 3000;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

ApplicationShell::ApplicationShell(QObject *parent)
    : QObject(parent), m_palette(std::make_unique<ApplicationPalette>())
{
    // Its windows are closed and dropped at the quit, before the model they show.
    CaptureViews::install(std::make_shared<WindowCaptureViews>());
}

ApplicationShell::~ApplicationShell()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void ApplicationShell::start(const QStringList &arguments)
{
    reportFileNotices();
    AppModel::shared().recording().nameLeftovers();
    // Read now: a relaunch reopens this build even when the file is replaced meanwhile.
    Permissions::rememberExecutable();
    AppActivationCoordinator::shared().startAsAccessory();
    HotkeyCenter &hotkeys = HotkeyCenter::shared();
    hotkeys.setDispatcher([](HotkeyAction action) {
        appCommands::run(appCommands::forHotkey(action), AppModel::shared());
    });
    hotkeys.install();
    FrontmostTracker::shared().start();

    m_tray = std::make_unique<TrayController>(
        AppModel::shared(),
        TrayController::Actions{
            .quit = [this] { quit(); },
            .checkForUpdates = [] { UpdateService::shared().check(true); },
            .grantScreenRecording =
                [] { PermissionCoach::shared().start(PermissionKind::screenRecording); },
        });
    m_tray->install();
    // Without a tray the panel window stays on screen, and what follows a capture opens beside it.
    if (!m_tray->hasTray())
        CapturePopoverController::shared().keepClearOf(m_tray->panelWindow());
    // A capture sent to the editor, or elsewhere, has no popover to tell its failed automatic
    // copy or save, or the copy, save or pin a URL asked for.
    CapturePopoverController::shared().tellExportFailuresOf(AppModel::shared());
    qApp->installEventFilter(this);
    desktopEntry::installSchemeHandlers(programFile::path());

    // Every activation asks for the setup again, so a closed setup comes back while needed.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive && !m_quitting)
                    SetupController::shared().showIfNeeded();
            });
    Scheduler::shared().after(launchChecksDelay, this, [this] {
        // Drawing the icon and syncing its files to the disk would hold the start up: on a
        // worker, once the start is over.
        background::run(
            this,
            [](std::stop_token stop) {
                desktopEntry::installIcon(PeltoAppIcon::shippedSvg(), &PeltoAppIcon::rendered,
                                          std::move(stop));
            },
            [] {});
        SetupController::shared().showIfNeeded();
        UpdateService::shared().checkOnLaunchIfNeeded();
        LocalAIDiscovery::shared().searchIfMissing();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ApplicationShell::endInOrder);
    // The hotkeys, the tracker and the tray exist now: a lost display must end the process
    // before exit() destroys them.
    if (m_displayLossWatch)
        m_displayLossWatch->guardExit();
    handleArguments(arguments);
}

void ApplicationShell::watchForLostDisplay(std::unique_ptr<DisplayLossWatch> watch)
{
    m_displayLossWatch = std::move(watch);
    if (m_displayLossWatch)
        m_displayLossWatch->start([this] { endForLostDisplay(); });
}

void ApplicationShell::endForLostDisplay()
{
    // Saving must not hang on something that waits for the dead server: what is not written
    // within a few seconds is given up, and the process still ends with status 1.
    std::signal(SIGALRM, [](int) { ::_exit(1); });
    ::alarm(lostDisplaySaveSeconds);
    DiagnosticLogger::log(
        QStringLiteral("The X display was lost; saving pending work and quitting."));
    AppModel::shared().flushForQuit();
    PreferenceStore::shared().flush();
    // A recording still running is finished into a file that plays, and the log names it: the
    // display goes away at a logout too. It needs no X server, only its writer.
    AppModel::shared().stopForQuit();
    DiagnosticLogger::shared().waitUntilWritten();
    std::fputs("vintrel: The connection to the X display was lost.\n", stderr);
    std::fflush(nullptr);
    // Everything the user made is written; the destructors left would talk to the dead server.
    std::_Exit(1);
}

void ApplicationShell::reportFileNotices()
{
    // The store exists before anyone listens: the logger reads its switch from it, and a
    // notice met while it loads must not reach the logger half-way through its making.
    PreferenceStore::shared();
    fileNotices::listen([](const QString &message) {
        DiagnosticLogger::log(message);
        // A tray program has no terminal to warn on; the status line is what the user reads.
        QMetaObject::invokeMethod(
            qApp, [message] { AppModel::shared().setStatus(message); }, Qt::QueuedConnection);
    });
}

QByteArray ApplicationShell::messageFor(const QStringList &arguments)
{
    std::string message;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        instanceProtocol::append(message, arguments.at(i).toStdString(), i == 0);
    return QByteArray::fromStdString(message);
}

void ApplicationShell::handleArguments(const QStringList &arguments)
{
    // Whoever sent an argument that is not run can find out why nothing happened.
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (url.isValid() && URLSchemeHandler::isOurs(url)) {
            URLSchemeHandler::handle(url);
        } else if (!url.isValid() &&
                   URLSchemeHandler::isOurs(
                       QUrl(argument.section(QLatin1Char(':'), 0, 0) + QStringLiteral(":")))) {
            URLSchemeHandler::refuseMalformed(
                argument, QStringLiteral("it is not a valid URL (%1)").arg(url.errorString()));
        } else {
            URLSchemeHandler::refuseForeign(argument);
        }
    }
}

void ApplicationShell::handleMessage(const QByteArray &message)
{
    const QStringList arguments =
        QString::fromUtf8(message).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (arguments.isEmpty()) {
        // A launch without arguments is the user asking for the program.
        if (m_tray)
            m_tray->showPanel();
        return;
    }
    // One with arguments asks for them alone: those that are not ours are refused, and say so.
    handleArguments(arguments);
}

void ApplicationShell::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    if (m_tray)
        m_tray->hidePanel();
    // The flushing runs in aboutToQuit, which every road out of the event loop passes. Not
    // quit(): that asks every window to close first, and one that refuses (the scrolling
    // capture's panel does) would cancel the quit.
    QCoreApplication::exit(0);
}

void ApplicationShell::endInOrder()
{
    // Whatever hangs on the way out must not keep a logout waiting: what the user made is
    // written first, and the process ends at the bound whatever is left.
    std::signal(SIGALRM, [](int) {
        static const char message[] = "vintrel: Quitting took too long; ending at once.\n";
        [[maybe_unused]] const auto written = ::write(STDERR_FILENO, message, sizeof message - 1);
        ::_exit(1);
    });
    ::alarm(quitBoundSeconds);
    m_quitting = true; // however the loop was ended

    // Off the screen at once; each goes for good with its owner below.
    if (m_tray)
        m_tray->hidePanel();
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();

    AppModel &model = AppModel::shared();
    model.flushForQuit();
    model.stopForQuit();
    if (!background::stopForQuit(workerBoundMs))
        DiagnosticLogger::log(QStringLiteral("Quit: background work still ran after %1 s.")
                                  .arg(workerBoundMs / 1000));
    // Stopping the workers ended a scrolling capture as its Done button does; what it stitched
    // is kept now, as a recording is.
    model.keepForQuit();
    PreferenceStore::shared().flush();
    DiagnosticLogger::shared().waitUntilWritten();

    // The last made goes first: windows before the model they show, the model before the
    // services and the X connection it uses, the logger and the preferences last.
    m_tray.reset();
    CaptureViews::install(nullptr);
    m_palette.reset();
    sharedInstances::dropAll();
    ::alarm(0);
}

void ApplicationShell::quitOnSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    m_signalNotifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

bool ApplicationShell::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+, and Ctrl+Q in every window of ours, as the application menu's shortcuts.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                              Qt::ShiftModifier | Qt::MetaModifier);
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_Comma) {
            AppModel::shared().showSettings(std::nullopt);
            return true;
        }
        if (mods == Qt::ControlModifier && key->key() == Qt::Key_Q) {
            quit();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vintrel
