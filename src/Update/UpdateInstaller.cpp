#include "Update/UpdateInstaller.h"

#include "BuildInfo.h"
#include "Foundation/Files.h"
#include "Foundation/ProgramFile.h"
#include "Update/InstallTree.h"
#include "Update/UpdateVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <QDeadlineTimer>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vintrel::UpdateInstaller {

namespace {

using InstallKind = UpdateInstallError::Kind;

// unzip of a genuine update ends well within this; a tool that hangs must not hold the
// install for ever.
constexpr int toolTimeoutMs = 10 * 60 * 1000;
// How often the unpacking folder is measured while unzip writes into it.
constexpr int unpackPollMs = 20;
const QString scriptName = QStringLiteral("pelto-relaunch.sh");

struct ToolResult {
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

ToolResult runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted() || !process.waitForFinished(toolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    ToolResult result;
    result.finished = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    return result;
}

// The unpacked size the archive's directory declares, from unzip's one-line summary: an
// archive that admits to being too large is refused before anything is written.
std::optional<qint64> unpackedSize(const QString &unzip, const QString &archive)
{
    const ToolResult listing =
        runTool(unzip, {QStringLiteral("-Zt"), QStringLiteral("--"), archive});
    if (!listing.finished || listing.exitCode != 0)
        return std::nullopt;
    static const QRegularExpression summary(QStringLiteral("\\b(\\d+) bytes uncompressed"));
    const QRegularExpressionMatch match = summary.match(QString::fromLatin1(listing.output));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 bytes = match.captured(1).toLongLong(&ok);
    return ok ? std::optional(bytes) : std::nullopt;
}

enum class UnpackOutcome { done, failed, tooLarge };

// Unpacks `archive` into `work` while counting what really lands there: the sizes an archive
// declares can lie, and unzip writes what the data inflates to. No single file can pass
// `limit` (the kernel stops unzip at that size), and unzip is stopped as soon as the folder
// as a whole passes it.
UnpackOutcome unpackWithinLimit(const QString &unzip, const QString &archive, const QString &work,
                                qint64 limit, const std::stop_token &stop)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const rlim_t fileLimit = rlim_t(std::max<qint64>(limit, 0));
    process.setChildProcessModifier([fileLimit] {
        // Runs in the child between fork and exec: async-signal-safe calls only.
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit bound{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &bound);
        // Stopped by that limit, unzip leaves no core file behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
    });
    process.start(
        unzip, {QStringLiteral("-q"), QStringLiteral("-n"), archive, QStringLiteral("-d"), work});
    if (!process.waitForStarted())
        return UnpackOutcome::failed;
    const QDeadlineTimer deadline(toolTimeoutMs);
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(unpackPollMs)) {
        const bool tooLarge = installtree::writtenBytes(work) > limit;
        if (tooLarge || deadline.hasExpired() || stop.stop_requested()) {
            process.kill();
            process.waitForFinished();
            return tooLarge ? UnpackOutcome::tooLarge : UnpackOutcome::failed;
        }
    }
    if (installtree::writtenBytes(work) > limit)
        return UnpackOutcome::tooLarge;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return UnpackOutcome::failed;
    return UnpackOutcome::done;
}

// Ours, a real folder, and writable by no one else: only then may the work folder and the
// swap happen inside it.
bool isOurPrivateFolder(const QString &path)
{
    struct stat status {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           ::access(name.constData(), W_OK | X_OK) == 0;
}

UpdateInstallError failWith(InstallKind kind, const QString &work)
{
    if (!work.isEmpty())
        installtree::remove(work);
    return UpdateInstallError::make(kind);
}

} // namespace

QString shell(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString scriptText(const ScriptPaths &paths)
{
    const QString installed = shell(paths.installed);
    const QString aside = shell(paths.aside);
    const QStringList lines{
        QStringLiteral("#!/bin/bash"),
        QStringLiteral("set -euo pipefail"),
        QStringLiteral("while /bin/kill -0 %1 2>/dev/null; do sleep 0.2; done")
            .arg(paths.processId),
        QStringLiteral("installed=0"),
        QStringLiteral("if /bin/mv -T -- %1 %2; then").arg(installed, aside),
        QStringLiteral("  if /bin/mv -T -- %1 %2; then").arg(shell(paths.replacement), installed),
        QStringLiteral("    installed=1"),
        QStringLiteral("  elif ! /bin/mv -T -- %1 %2; then").arg(aside, installed),
        QStringLiteral("    exit 1"),
        QStringLiteral("  fi"),
        QStringLiteral("fi"),
        QStringLiteral("/usr/bin/setsid -f %1 </dev/null >/dev/null 2>&1 || true")
            .arg(shell(paths.installed + QStringLiteral("/bin/vintrel"))),
        QStringLiteral("if [ \"$installed\" = 1 ]; then"),
        QStringLiteral("  /bin/rm -rf -- %1 || true").arg(aside),
        QStringLiteral("  /bin/rm -f -- %1 || true").arg(shell(paths.archive)),
        QStringLiteral("fi"),
        QStringLiteral("/bin/rm -rf -- %1 || true").arg(shell(paths.work)),
        QStringLiteral("/bin/rm -f -- %1").arg(shell(paths.script)),
    };
    return lines.join(u'\n');
}

Result<Done, UpdateInstallError> installAndRelaunch(const QString &archive, const QString &version,
                                                    const Setup &setup)
{
    if (QFileInfo(archive).suffix().toLower() != QLatin1String("zip"))
        return UpdateInstallError::make(InstallKind::unsupportedArchive);

    const QString identifier =
        setup.identifier.isEmpty() ? QString::fromUtf8(build::identifier) : setup.identifier;
    const QString executable = setup.executable.isEmpty() ? programFile::path() : setup.executable;
    const auto installed = installtree::treeOfExecutable(executable, identifier);
    if (!installed)
        return UpdateInstallError::make(InstallKind::replaceFailed);
    const QString parent = QFileInfo(*installed).absolutePath();
    if (!isOurPrivateFolder(parent))
        return UpdateInstallError::make(InstallKind::replaceFailed);

    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString work = QDir(parent).filePath(QStringLiteral("VintrelUpdate-") + token);
    // mkdir fails on anything already there, a link included.
    if (::mkdir(QFile::encodeName(work).constData(), 0700) != 0) {
        const int error = errno; // read before anything else can change it
        return UpdateInstallError::fileFailed(
            QCoreApplication::translate("UpdateInstallError", "Could not create “%1”: %2")
                .arg(work, qt_error_string(error)));
    }

    const auto size = unpackedSize(setup.unzip, archive);
    if (!size || *size > setup.maximumUnpackedBytes)
        return failWith(InstallKind::unpackFailed, work);
    if (setup.stop.stop_requested() ||
        unpackWithinLimit(setup.unzip, archive, work, setup.maximumUnpackedBytes, setup.stop) !=
            UnpackOutcome::done)
        return failWith(InstallKind::unpackFailed, work);
    // The program the user starts next must be ours to change alone, whatever permissions the
    // archive carried; the walk also opens every folder, so the checks below see all of it.
    if (!installtree::restrictToOwner(work) || !installtree::isSelfContained(work))
        return failWith(InstallKind::unpackFailed, work);

    const auto replacement = installtree::find(work);
    if (!replacement)
        return failWith(InstallKind::missingApp, work);
    if (!installtree::isSelfContained(*replacement))
        return failWith(InstallKind::unpackFailed, work);
    const auto bundle = installtree::readBundle(*replacement);
    if (!bundle || bundle.value().identifier != identifier ||
        updateversion::compare(bundle.value().version, version) != 0)
        return failWith(InstallKind::wrongBundle, work);

    QString temporary = setup.temporaryFolder;
    if (temporary.isEmpty()) {
        const auto folder = files::privateTemporaryFolder();
        if (!folder) {
            installtree::remove(work);
            return UpdateInstallError::fileFailed(folder.error().message());
        }
        temporary = folder.value();
    }
    const QString script = QDir(temporary).filePath(scriptName);
    // A script of an earlier update may still lie there; the folder is ours alone, so
    // removing it and creating the new one exclusively never writes through a planted file.
    ::unlink(QFile::encodeName(script).constData());
    auto file = files::createExclusive(script, 0700);
    ScriptPaths paths;
    paths.processId = setup.processId > 0 ? setup.processId : qint64(::getpid());
    paths.installed = *installed;
    paths.replacement = *replacement;
    paths.aside = work + QStringLiteral("-previous");
    paths.work = work;
    paths.archive = archive;
    paths.script = script;
    const QByteArray text = scriptText(paths).toUtf8();
    if (!file || file.value()->write(text) != text.size() || !file.value()->flush()) {
        const QString why = file ? file.value()->errorString() : file.error().message();
        QFile::remove(script);
        installtree::remove(work);
        return UpdateInstallError::fileFailed(why);
    }
    file.value()->close();

    QProcess relaunch;
    relaunch.setProgram(setup.bash);
    relaunch.setArguments({script});
    relaunch.setWorkingDirectory(QStringLiteral("/"));
    relaunch.setStandardInputFile(QProcess::nullDevice());
    relaunch.setStandardOutputFile(QProcess::nullDevice());
    relaunch.setStandardErrorFile(QProcess::nullDevice());
    if (!relaunch.startDetached()) {
        QFile::remove(script);
        installtree::remove(work);
        return UpdateInstallError::make(InstallKind::relaunchFailed);
    }
    return Done{};
}

} // namespace vintrel::UpdateInstaller
