/*
 * Runs the installed machine translator as one child process per batch and reports each batch
 * exactly once, from the event loop. `translate` checks the mode against `modes()` and the lines
 * for line feeds, then either fails the run soon or starts its child. A ChildRun gathers standard
 * output and error, and whichever comes first settles it: normal exit, timeout, too much output,
 * failed start or kill. Settling kills the child's process group, cancels the timer and queues the
 * handler, so the handler never runs twice or inside `translate`. The owner keeps weak pointers to
 * every run so that quitting can end children whose handles belong to callers.
 */
#include "Platform/ApertiumProcess.h"

#include "Foundation/Files.h"
#include "Foundation/Scheduler.h"
#include "Foundation/SharedInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <signal.h>
#include <unistd.h>

namespace vintrel {

namespace {

SharedInstance<Apertium> &apertiumSlot()
{
    // Built on first use as the process-backed translator; `setSharedForTesting` swaps it through
    // `replace`.
    static SharedInstance<Apertium> instance([] { return std::make_shared<ApertiumProcess>(); });
    return instance;
}

// Mode names as the installed files spell them, such as "eng-spa" or "spa-eng_US".
bool isModeName(const QString &name)
{
    // Two or more parts joined by hyphens, each made only of letters, digits and underscores.
    // "eng-spa" and "spa-eng_US" match, but "eng", "eng-", "-eng" or a name holding a dot, slash
    // or space does not, so a name that passes cannot read as an option or a path on the command
    // line.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_]+(-[A-Za-z0-9_]+)+$"));
    return pattern.match(name).hasMatch();
}

// Cap on the standard error that is kept; only its first line, cut to 200 characters, reaches a
// failure's detail.
constexpr qint64 maximumErrorBytes = 4096;

} // namespace

QString ApertiumError::message() const
{
    switch (kind) {
    case Kind::notInstalled:
        return QCoreApplication::translate("ApertiumError",
                                           "Apertium is not installed with this language pair.");
    case Kind::failed:
        return QCoreApplication::translate("ApertiumError",
                                           "Apertium could not translate this text.");
    case Kind::timedOut:
        return QCoreApplication::translate("ApertiumError",
                                           "Apertium did not finish the translation in time.");
    case Kind::badOutput:
        return QCoreApplication::translate("ApertiumError",
                                           "Apertium returned an unexpected translation.");
    }
    // Reached only for a value outside the enumeration, and gives an empty text.
    return {};
}

Apertium &Apertium::shared()
{
    return apertiumSlot().get();
}

void Apertium::setSharedForTesting(std::shared_ptr<Apertium> apertium)
{
    apertiumSlot().replace(std::move(apertium));
}

// One child process and the handler waiting for it.
class ApertiumProcess::ChildRun final : public QObject, public Apertium::Run {
public:
    ChildRun(const Setup &setup, Handler done) : m_setup(setup), m_done(std::move(done))
    {
        // Output and errors stay apart, so standard error can never add lines to the count that
        // `finished` checks.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // Its own process group, so that killing it reaches the whole pipeline it starts.
        m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { readOutput(); });
        connect(&m_process, &QProcess::readyReadStandardError, this, [this] { readErrors(); });
        connect(&m_process, &QProcess::finished, this,
                [this](int code, QProcess::ExitStatus status) { finished(code, status); });
        // Only a failed start is handled here; a crash still reaches `finished` with a crash exit
        // status, which reports it.
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                fail({ApertiumError::Kind::failed, m_process.errorString()});
        });
    }

    ~ChildRun() override
    {
        // The handler is cleared and the signals cut first, so nothing the dying child emits
        // reaches the caller.
        m_done = nullptr;
        disconnect(&m_process, nullptr, this, nullptr);
        // Ends the child's whole group at once instead of waiting for it.
        killGroup();
    }

    void start(const QString &mode, const QStringList &lines)
    {
        // Starts from an empty environment, so the child gets none of the application's variables
        // except these.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        // Without a private folder, TMPDIR is simply left out.
        if (const auto folder = files::privateTemporaryFolder())
            environment.insert(QStringLiteral("TMPDIR"), folder.value());
        m_process.setProcessEnvironment(environment);
        // Runs from the root folder rather than from wherever the application was started.
        m_process.setWorkingDirectory(QDir::rootPath());
        // Kept for the check in `finished`: one output line for each input line.
        m_expectedLines = lines.size();
        // Cancelled in `deliver`, so it can only fail a run that is still unsettled; with the
        // default Setup it fires after 30 seconds.
        m_timeout = Scheduler::shared().after(m_setup.timeoutSeconds, this, [this] {
            fail({ApertiumError::Kind::timedOut, QStringLiteral("no answer in time")});
        });
        // Mode and flags go in as separate arguments, with no shell, and `translate` has already
        // checked the mode against `modes()`.
        m_process.start(m_setup.program,
                        {QStringLiteral("-u"), QStringLiteral("-f"), QStringLiteral("line"), mode});
        // Written before the child runs: QProcess keeps it until the pipe takes it.
        m_process.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // Closing standard input marks the batch as complete, so the translator can finish and
        // exit.
        m_process.closeWriteChannel();
    }

    void kill()
    {
        // Settles the run as failed first, which also kills the group, so the handler still hears
        // that the batch ended.
        fail({ApertiumError::Kind::failed, QStringLiteral("ended at quit")});
        // Reaped here, so the handle never goes while its child still runs.
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(1000);
    }

    // Reports from the event loop, never inside the call that made the run.
    void failSoon(ApertiumError error) { fail(std::move(error)); }

private:
    void readOutput()
    {
        m_output += m_process.readAllStandardOutput();
        // With the default cap of 8 << 20, the first chunk that takes the total past 8388608 bytes
        // fails the batch as bad output and kills the child.
        if (m_output.size() > m_setup.maximumOutputBytes)
            fail({ApertiumError::Kind::badOutput, QStringLiteral("too much output")});
    }

    void readErrors()
    {
        const QByteArray more = m_process.readAllStandardError();
        // Keeps only what fits under maximumErrorBytes. With 4000 bytes already held and 500
        // arriving, 96 are kept; once the buffer is full, nothing more is kept.
        m_errors += more.left(std::max<qint64>(0, maximumErrorBytes - m_errors.size()));
    }

    void finished(int code, QProcess::ExitStatus status)
    {
        // Drains what is left in both pipes before the exit is judged.
        readOutput();
        readErrors();
        // A run that has already failed (timeout, too much output, kill) keeps that first result.
        if (m_settled)
            return;
        // A death by signal or a non-zero code is a failure, carrying the first line of standard
        // error for the log.
        if (status != QProcess::NormalExit || code != 0) {
            const QString firstLine = QString::fromUtf8(m_errors).section(QLatin1Char('\n'), 0, 0);
            fail({ApertiumError::Kind::failed,
                  QStringLiteral("exit %1: %2").arg(code).arg(firstLine.left(200))});
            return;
        }
        // Output "x\ny\n" splits into "x", "y" and "", and the trailing empty piece is dropped,
        // giving 2 lines for a batch of 2.
        QStringList lines = QString::fromUtf8(m_output).split(QLatin1Char('\n'));
        if (m_output.endsWith('\n'))
            lines.removeLast();
        // With another count, the lines cannot be paired with the batch, so none are delivered.
        if (lines.size() != m_expectedLines) {
            fail({ApertiumError::Kind::badOutput,
                  QStringLiteral("%1 lines for %2").arg(lines.size()).arg(m_expectedLines)});
            return;
        }
        deliver(std::move(lines));
    }

    void fail(ApertiumError error)
    {
        if (m_settled)
            return;
        // Kills before reporting, so a failed run leaves no child behind.
        killGroup();
        deliver(std::move(error));
    }

    // Settles the run once and reports from the event loop, so the handler may drop the run
    // without the child process being in the middle of a signal.
    void deliver(Result<QStringList, ApertiumError> result)
    {
        // Settles only once; any later exit, timeout or kill is ignored.
        if (m_settled)
            return;
        m_settled = true;
        m_timeout.cancel();
        // Queued, so the handler may destroy the run without returning into a QProcess signal that
        // is still on the stack.
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result)]() mutable {
                // std::exchange takes the handler out before calling it, so it runs at most once,
                // and never after the destructor has cleared it.
                if (Handler done = std::exchange(m_done, nullptr))
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    }

    void killGroup()
    {
        // The group id is the child's pid because the child called setpgid(0, 0); a negative pid
        // signals the whole group.
        const qint64 pid = m_process.processId();
        // Nothing is sent once the child has exited, since its pid may name another process by
        // then.
        if (pid > 0 && m_process.state() != QProcess::NotRunning)
            ::kill(-pid_t(pid), SIGKILL);
    }

    const Setup m_setup;
    Handler m_done;
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
    qsizetype m_expectedLines = 0;
    bool m_settled = false;
    ScopedTask m_timeout;
};

ApertiumProcess::ApertiumProcess() : ApertiumProcess(Setup{}) {}

ApertiumProcess::ApertiumProcess(Setup setup) : m_setup(std::move(setup))
{
    // Without an application instance, nothing kills runs at quit; the destructor still does.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { killAll(); });
}

ApertiumProcess::~ApertiumProcess()
{
    killAll();
}

QStringList ApertiumProcess::modes() const
{
    // A missing or non-executable program gives no modes, so `translate` reports it as
    // notInstalled.
    const QFileInfo program(m_setup.program);
    if (!program.isFile() || !program.isExecutable())
        return {};
    QStringList found;
    const QStringList files =
        QDir(m_setup.modesFolder).entryList({QStringLiteral("*.mode")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // Strips ".mode": "eng-spa.mode" gives "eng-spa", and a file whose stem fails isModeName
        // is skipped.
        const QString name = file.chopped(int(qstrlen(".mode")));
        if (isModeName(name))
            found.append(name);
    }
    return found;
}

std::unique_ptr<Apertium::Run> ApertiumProcess::translate(const QString &mode,
                                                          const QStringList &lines, Handler done)
{
    auto run = std::make_unique<ChildRun>(m_setup, std::move(done));
    // Pointers to destroyed runs turn null, so pruning them here keeps the list from growing with
    // every batch.
    std::erase_if(m_runs, [](const QPointer<QObject> &r) { return r.isNull(); });
    m_runs.emplace_back(run.get());
    // modes() reads the folder again on each call, so a pair installed or removed since start is
    // seen.
    if (!modes().contains(mode)) {
        run->failSoon({ApertiumError::Kind::notInstalled, QStringLiteral("mode not installed")});
    } else if (std::any_of(lines.begin(), lines.end(),
                           [](const QString &line) { return line.contains(QLatin1Char('\n')); })) {
        // A line feed inside a line would split it and break the one-to-one line count.
        run->failSoon({ApertiumError::Kind::failed, QStringLiteral("a line holds a line feed")});
    } else {
        run->start(mode, lines);
    }
    return run;
}

void ApertiumProcess::killAll()
{
    // Each run's handle belongs to its caller; ending the children is enough here, and their
    // handlers hear of it as a failure.
    for (const QPointer<QObject> &run : m_runs) {
        // Entries for runs their callers already destroyed are null and skipped; the cast holds
        // because only ChildRun objects enter the list.
        if (run)
            static_cast<ChildRun *>(run.data())->kill();
    }
}

} // namespace vintrel
