/*
 * Writes the user's desktop entry and icon files and registers the entry as handler of the
 * program's URL schemes through xdg-mime. installSchemeHandlers builds the entry with text() and
 * execArgument() and rewrites the file only when its bytes differ. For each scheme type it then
 * starts a query run whose finished handler starts a second run to set the default, but only when
 * the query exited 0 with empty output. Every xdg-mime process comes from the XdgMimeRuns
 * singleton, which parents it to the application and, at quit, waits briefly and then kills what
 * still runs. installIcon writes the PNG sizes before the SVG, so a matching SVG marks a finished
 * install.
 */
#include "Platform/DesktopEntry.h"

#include "Foundation/DiagnosticLogger.h"
#include "Foundation/Files.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace vintrel::desktopEntry {

namespace {

// Run by absolute path with no shell; installSchemeHandlers starts no run when this file is not
// executable.
const QString xdgMime = QStringLiteral("/usr/bin/xdg-mime");
const QString fileName = QStringLiteral("vintrel.desktop");

// The xdg-mime runs still going. At quit each gets a short while to end, then is ended and
// reaped, so no process is left running when its handle goes with the application.
class XdgMimeRuns {
public:
    static XdgMimeRuns &shared()
    {
        static XdgMimeRuns runs;
        return runs;
    }

    // A new run, owned by the application.
    QProcess *make()
    {
        auto *process = new QProcess(QCoreApplication::instance());
        // The quit hook is connected once, on the first run made, so endAll runs once per
        // aboutToQuit however many runs exist.
        if (!m_hooked) {
            m_hooked = true;
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                             QCoreApplication::instance(), [this] { endAll(); });
        }
        // A QPointer turns null once its process is deleted (deleteLater in the handlers), so
        // pruning here keeps the list to live runs and stops it growing.
        m_running.removeIf([](const QPointer<QProcess> &run) { return run.isNull(); });
        m_running.append(process);
        return process;
    }

private:
    void endAll()
    {
        // Registration is a courtesy; it never holds the quit up for long.
        QDeadlineTimer deadline(500);
        for (const QPointer<QProcess> &process : std::as_const(m_running)) {
            if (!process || process->state() == QProcess::NotRunning)
                continue;
            // Nothing more is started from a run that ends now.
            process->disconnect();
            // One 500 ms deadline is shared by all runs, not 500 ms each; the wait is kept at 1 ms
            // or more once it is spent, and a run still going is then killed and given up to 500
            // ms more.
            if (!process->waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
                process->kill();
                process->waitForFinished(500);
            }
        }
    }

    QList<QPointer<QProcess>> m_running;
    bool m_hooked = false;
};

// Asks xdg-mime for the handler of `type`; when it names none, makes ours the default.
void registerIfUnhandled(const QString &type)
{
    QProcess *query = XdgMimeRuns::shared().make();
    QObject::connect(query, &QProcess::finished, query, [query, type](int code) {
        // Trimmed so a bare newline counts as no handler.
        const QByteArray current = query->readAllStandardOutput().trimmed();
        query->deleteLater();
        // A failed query or a handler already named leaves the table alone, so a handler the user
        // chose is never replaced.
        if (code != 0 || !current.isEmpty())
            return;
        QProcess *set = XdgMimeRuns::shared().make();
        // Logged only for a nonzero exit; the run is deleted either way.
        QObject::connect(set, &QProcess::finished, set, [set, type](int status) {
            if (status != 0)
                DiagnosticLogger::log(QStringLiteral("xdg-mime could not make Vintrel the "
                                                     "handler of %1")
                                          .arg(type));
            set->deleteLater();
        });
        // A run that fails to start emits no finished signal, so it is deleted here; other errors
        // are followed by finished, which deletes it.
        QObject::connect(set, &QProcess::errorOccurred, set, [set](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                set->deleteLater();
        });
        // Names the entry by its file name, which xdg-mime finds under the applications folder.
        set->start(xdgMime, {QStringLiteral("default"), fileName, type});
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [query](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            query->deleteLater();
    });
    query->start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
}

} // namespace

QStringList schemeHandlerTypes()
{
    return {QStringLiteral("x-scheme-handler/vintrel"), QStringLiteral("x-scheme-handler/pelto")};
}

QString execArgument(const QString &executable)
{
    // A path holding any of these is quoted whole; other paths pass unquoted.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = false;
    for (const QChar c : executable)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString argument;
    if (needsQuotes) {
        // Inside quotes, ", `, $ and \ take a backslash.
        argument += QLatin1Char('"');
        for (const QChar c : executable) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = executable;
    }
    // The value is a string of the key file too (backslashes doubled), and a field code starts
    // with %.
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // A newline forces quoting above, and is then written as the two characters \n so the value
    // stays on one line.
    argument.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return argument;
}

QString text(const QString &executable, bool autostart)
{
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Vintrel\n"
                                   "GenericName=Screenshot Tool\n"
                                   "Comment=Capture, mark up and share screenshots\n");
    // The %u field code passes the opened URL; the autostart form gets none, as it starts without
    // one.
    entry += QStringLiteral("Exec=") + execArgument(executable) +
             (autostart ? QString() : QStringLiteral(" %u")) + QLatin1Char('\n');
    entry += QStringLiteral("Icon=vintrel\n"
                            "Terminal=false\n"
                            "Categories=Graphics;Utility;\n"
                            "StartupNotify=false\n");
    // The autostart form carries the GNOME autostart key instead of MimeType; the normal form
    // lists each type ending in ';', giving x-scheme-handler/vintrel;x-scheme-handler/pelto;.
    if (autostart)
        entry += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    else
        entry += QStringLiteral("MimeType=") + schemeHandlerTypes().join(QLatin1Char(';')) +
                 QStringLiteral(";\n");
    return entry;
}

QString applicationsEntryPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("applications/") + fileName);
}

void installSchemeHandlers(const QString &executable)
{
    const QString path = applicationsEntryPath();
    // Always the normal form, with %u and MimeType.
    const QByteArray wanted = text(executable).toUtf8();
    // Read without waiting on whatever lies there; anything but our own text is replaced.
    const auto existing = files::readRegular(path, 64 * 1024);
    // A failed read counts as different, so the file is then written anew.
    const bool current = existing && *existing == wanted;
    if (!current) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (const auto written = files::writeAtomically(path, wanted); !written) {
            DiagnosticLogger::log(
                QStringLiteral("Desktop entry not written: %1").arg(written.error().message()));
            // Registration is skipped when the entry could not be written, since xdg-mime would
            // name a missing file.
            return;
        }
    }
    if (!QFileInfo(xdgMime).isExecutable())
        return;
    // Each type gets its own independent query, so one failing leaves the other unaffected.
    for (const QString &type : schemeHandlerTypes())
        registerIfUnhandled(type);
}

QString iconThemeFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("icons/hicolor"));
}

void installIcon(const QByteArray &svg, const std::function<QImage(int size)> &render,
                 std::stop_token stop)
{
    const QDir theme(iconThemeFolder());
    const QString scalable = theme.filePath(QStringLiteral("scalable/apps/vintrel.svg"));
    // For size 48 this gives icons/hicolor/48x48/apps/vintrel.png.
    const auto pngPath = [&](int size) {
        return theme.filePath(QStringLiteral("%1x%1/apps/vintrel.png").arg(size));
    };
    // The drawn sizes follow the shipped picture: while it is in place, so are they.
    const auto installed = files::readRegular(scalable, 4 * 1024 * 1024);
    // Skips only when the SVG bytes match and every size's PNG exists; the PNG contents are not
    // compared.
    if (installed && *installed == svg &&
        std::all_of(std::begin(iconSizes), std::end(iconSizes),
                    [&](int size) { return QFileInfo(pngPath(size)).isFile(); }))
        return;
    const auto put = [](const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (const auto written = files::writeAtomically(path, bytes); !written) {
            DiagnosticLogger::log(
                QStringLiteral("Icon not installed: %1").arg(written.error().message()));
            return false;
        }
        return true;
    };
    for (const int size : iconSizes) {
        // Checked before each size; stopping here leaves the SVG unwritten, so the next call draws
        // all sizes again.
        if (stop.stop_requested())
            return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A size that cannot be encoded ends the install with no SVG written.
        if (!render(size).save(&buffer, "PNG")) {
            DiagnosticLogger::log(
                QStringLiteral("Icon not installed: no %1 pixel picture").arg(size));
            return;
        }
        if (!put(pngPath(size), png))
            return;
    }
    // Last, so a start that stopped half-way draws the sizes again.
    put(scalable, svg);
}

} // namespace vintrel::desktopEntry
