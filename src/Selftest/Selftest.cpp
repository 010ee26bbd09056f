/*
 * Runs the built-in self-test and reports it. Each public entry point opens the process's standard
 * streams and passes them to run in a Console. The command-line entry first installs the private
 * profile, holds it until it returns, and only then asks the ModelSource for the model. run
 * records the canvas checks inside the model's self-test canvas, then the translation checks,
 * builds and summarises the report, optionally writes it to outputPath, and prints its JSON.
 */
#include "Selftest/Selftest.h"

#include "App/AppModel.h"
#include "Foundation/AppSupport.h"
#include "Foundation/DiagnosticLogger.h"
#include "Selftest/SelftestCanvasChecks.h"
#include "Selftest/SelftestFixture.h"
#include "Selftest/SelftestProfile.h"
#include "Selftest/SelftestTranslationChecks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace vintrel {

namespace {

const QString selftestArgument = QStringLiteral("--selftest");
const QString outArgument = QStringLiteral("--selftest-out");

// A null device is skipped, so a Console without streams runs without printing.
void put(QIODevice *device, const QByteArray &bytes)
{
    if (device)
        device->write(bytes);
}

// The process's own standard streams, unbuffered so that nothing waits for a flush at exit.
struct StandardStreams {
    QFile out;
    QFile err;

    StandardStreams()
    {
        // Wraps the existing C streams rather than opening files, so output goes wherever the
        // process's standard output and error point.
        out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
        err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    Selftest::Console console() { return {QCoreApplication::arguments(), &out, &err}; }
};

} // namespace

bool Selftest::isCLI()
{
    return QCoreApplication::arguments().contains(selftestArgument);
}

int Selftest::runAndExitCode(const ModelSource &model)
{
    // The streams live until this returns, which covers the whole run.
    StandardStreams streams;
    return runAndExitCode(model, streams.console());
}

bool Selftest::run(AppModel &model, bool writeLog)
{
    StandardStreams streams;
    return run(model, writeLog, streams.console()).passed;
}

void Selftest::runAndLog(AppModel &model)
{
    StandardStreams streams;
    DiagnosticLogger::log(run(model, true, streams.console()).summary);
}

int Selftest::runAndExitCode(const ModelSource &model, const Console &console)
{
    // On the command line the checks run on an empty profile of their own, whatever the user
    // has set; from the URL route they keep the user's.
    std::unique_ptr<SelftestProfile> profile;
    // Only the exact argument counts; the URL route reaches here without it and so keeps the
    // user's profile.
    if (console.arguments.contains(selftestArgument)) {
        auto installed = SelftestProfile::install();
        if (!installed) {
            put(console.err, QStringLiteral("selftest: could not make a private profile: %1\n")
                                 .arg(installed.error().message())
                                 .toLocal8Bit());
            return 1;
        }
        // The profile object stays alive until this function returns, which is after the run and
        // the report write.
        profile = std::move(installed).value();
    }
    // model() is called only now, after the profile is in place. Exit code 0 needs both passing
    // checks and a written report.
    const Outcome outcome = run(model(), true, console);
    return outcome.passed && outcome.reportWritten ? 0 : 1;
}

Selftest::Outcome Selftest::run(AppModel &model, bool writeLog, const Console &console)
{
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    QElapsedTimer clock;
    clock.start();
    SelftestRecords records;
    const Image fixture = selftestFixture::standard();

    // The canvas checks never throw: each failure is a case.
    model.withSelftestCanvas(fixture, [&] { SelftestCanvasChecks(records, model, fixture).run(); });
    selftestTranslationChecks::run(records,
                                   [&model](const QString &text) { model.setStatus(text); });

    const SelftestReport report(records.cases(), startedAt, clock.elapsed());
    // reportWritten starts true and turns false only if a write was asked for and failed.
    Outcome outcome{report.ok(), true, {}};
    QStringList failed;
    for (const SelftestCase &check : report.cases()) {
        if (!check.ok)
            failed << check.name;
    }
    // Twenty-five checks with two failures read "Self-test: 23 of 25 checks passed (failed: …)"
    // followed by the two names.
    outcome.summary = QStringLiteral("Self-test: %1 of %2 checks passed")
                          .arg(report.checks() - report.failures())
                          .arg(report.checks());
    if (!failed.isEmpty())
        outcome.summary += QStringLiteral(" (failed: %1)").arg(failed.join(QStringLiteral(", ")));
    if (writeLog) {
        const QString path = outputPath(console.arguments);
        const auto written = write(report, path);
        if (!written) {
            outcome.reportWritten = false;
            outcome.summary += QStringLiteral("; the report could not be written to %1: %2")
                                   .arg(path, written.error().message());
            put(console.err, QStringLiteral("selftest: could not write %1: %2\n")
                                 .arg(path, written.error().message())
                                 .toLocal8Bit());
        } else {
            outcome.summary += QStringLiteral("; report in %1").arg(path);
        }
    }
    // The JSON is printed whether or not the file was written.
    put(console.out, report.json() + '\n');
    return outcome;
}

QString Selftest::outputPath(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(outArgument);
    // A trailing "--selftest-out" with nothing after it falls back to the logs folder.
    if (at >= 0 && at + 1 < arguments.size())
        return QFileInfo(arguments.at(at + 1)).absoluteFilePath();
    return QDir(AppSupport::logs()).filePath(QStringLiteral("selftest.json"));
}

Result<Done, FileError> Selftest::write(const SelftestReport &report, const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // stops the write.
    if (!QDir().mkpath(folder))
        return FileError{
            FileError::Kind::ioFailed, folder,
            QCoreApplication::translate("FileError", "Could not create the folder “%1”.")
                .arg(folder)};
    return files::writeAtomically(path, report.json());
}

} // namespace vintrel
