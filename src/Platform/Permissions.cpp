/*
 * Answers what the X session allows by asking DisplayServer on every call: screen capture from its
 * access report, synthetic input from canSynthesizeInput(). The calls that open settings do
 * nothing, and the request only checks. A relaunch starts a detached shell that polls until this
 * process's pid is gone and then execs the remembered executable; relaunch() then quits, through
 * the setup's quit or a queued exit. permissionKinds maps each PermissionKind onto these calls and
 * builds the coach's wording.
 */
#include "Platform/Permissions.h"

#include "Foundation/Brand.h"
#include "Foundation/ProgramFile.h"

#include <QCoreApplication>
#include <QProcess>

namespace vintrel {

namespace {
// Waits for the old instance ($1) to end, then starts the program ($2). The pid and path
// arrive as arguments and are never spliced into the script.
constexpr const char *relaunchScript = "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done\n"
                                       "exec \"$2\"\n";

// Function-local static, built on first use; empty until rememberExecutable() runs.
QString &rememberedExecutable()
{
    static QString path;
    return path;
}
} // namespace

bool Permissions::hasScreenCapture()
{
    return DisplayServer::shared().access().granted;
}

bool Permissions::requestScreenCaptureIfNeeded()
{
    return hasScreenCapture();
}

QString Permissions::screenCaptureDenialReason()
{
    const ScreenAccess access = DisplayServer::shared().access();
    // Granted comes first, so any reason text is ignored then; a denial without a reason still
    // gets a general sentence.
    if (access.granted)
        return {};
    if (!access.reason.isEmpty())
        return access.reason;
    return QCoreApplication::translate("Permissions", "The screen cannot be read in this session.");
}

void Permissions::openScreenRecordingSettings() {}

bool Permissions::hasAccessibility()
{
    return DisplayServer::shared().canSynthesizeInput();
}

void Permissions::openAccessibilitySettings() {}

const QStringList &Permissions::systemSettingsBundleIDs()
{
    static const QStringList names{QStringLiteral("gnome-control-center"),
                                   QStringLiteral("systemsettings"),
                                   QStringLiteral("xfce4-settings-manager")};
    return names;
}

void Permissions::rememberExecutable()
{
    rememberedExecutable() = programFile::path();
}

QString Permissions::executable()
{
    // Filled lazily when start-up never called rememberExecutable(), so the path is then the one
    // read at this moment.
    if (rememberedExecutable().isEmpty())
        rememberExecutable();
    return rememberedExecutable();
}

bool Permissions::startRelaunchWaiter(const QString &shell, qint64 pid, const QString &program)
{
    // Refuses a pid that kill could not take as one process, and an empty program, before anything
    // is started.
    if (pid <= 0 || program.isEmpty())
        return false;
    // Under -c the word after the script becomes $0 (vintrel-relaunch here), so the pid arrives as
    // $1 and the program as $2, as relaunchScript expects.
    return QProcess::startDetached(
        shell, {QStringLiteral("-c"), QString::fromLatin1(relaunchScript),
                QStringLiteral("vintrel-relaunch"), QString::number(pid), program});
}

Result<Done, PlatformError> Permissions::relaunch()
{
    return relaunch(RelaunchSetup{});
}

Result<Done, PlatformError> Permissions::relaunch(const RelaunchSetup &setup)
{
    // A new instance started now would hand over to this one through the single-instance
    // socket and exit, so the waiter starts it once this process is gone.
    if (!startRelaunchWaiter(setup.shell, QCoreApplication::applicationPid(), executable()))
        return PlatformError{PlatformError::Kind::failed,
                             QCoreApplication::translate("Permissions", "Could not reopen %1.")
                                 .arg(Brand::displayName())};
    // The exit is queued, so it runs once control is back in the event loop, after this call has
    // already returned Done.
    if (setup.quit)
        setup.quit();
    else // not quit(): a window that refuses to close would keep this process on
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return Done{};
}

namespace permissionKinds {

bool isGranted(PermissionKind kind)
{
    // Any kind other than screenRecording is taken as accessibility.
    return kind == PermissionKind::screenRecording ? Permissions::hasScreenCapture()
                                                   : Permissions::hasAccessibility();
}

void openSettings(PermissionKind kind)
{
    if (kind == PermissionKind::screenRecording)
        Permissions::openScreenRecordingSettings();
    else
        Permissions::openAccessibilitySettings();
}

QString instruction(PermissionKind kind)
{
    const QString name = Brand::displayName();
    // QString::arg fills every %1, so the name appears in both sentences.
    if (kind == PermissionKind::screenRecording)
        return QCoreApplication::translate("Permissions",
                                           "This X session does not let %1 read the screen. "
                                           "Start %1 as a trusted client in an X11 session.")
            .arg(name);
    return QCoreApplication::translate("Permissions",
                                       "This X server has no XTEST extension, which %1 needs to "
                                       "scroll for you. Enable XTEST, then reopen %1.")
        .arg(name);
}

QString grantedSentence(PermissionKind kind)
{
    const QString name = Brand::displayName();
    if (kind == PermissionKind::screenRecording)
        return QCoreApplication::translate("Permissions", "This X session lets %1 read the screen. "
                                                          "Nothing more is needed.")
            .arg(name);
    return QCoreApplication::translate("Permissions",
                                       "This X server offers the XTEST extension %1 needs to "
                                       "scroll for you. Nothing more is needed.")
        .arg(name);
}

} // namespace permissionKinds

} // namespace vintrel
