#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"
#include "Selftest/SelftestReport.h"

#include <QString>
#include <QStringList>

class QIODevice;

namespace vintrel {

// The built-in self-test: 25 named checks of the editing model, the preview and export, the
// pixel readout, image geometry and the translation session, made on the real shared model
// with a generated 400 by 300 image, reported as JSON.
//
// Started as `vintrel --selftest [--selftest-out FILE]`, it runs on a private, empty profile
// (SelftestProfile), prints the report and ends with its exit code; from the "selftest" URL
// route it runs on the user's profile with the user's canvas set aside and put back. The
// report goes to FILE, else to "selftest.json" in the logs folder.
//
// GUI thread; a run is one synchronous call that keeps nothing afterwards.
class Selftest {
public:
    Selftest() = delete;

    // True when a process argument is exactly "--selftest".
    static bool isCLI();
    // The command-line run: 0 when every check passed and the report was written, else 1.
    static int runAndExitCode();
    // Runs every check, writes the report file when `writeLog` is true, prints the report to
    // standard output; true when no check failed. A report that cannot be written gives one
    // line on standard error and leaves the result to the checks.
    static bool run(bool writeLog);

    // The same two with the process's arguments and standard streams passed in.
    struct Console {
        QStringList arguments;
        QIODevice *out = nullptr;
        QIODevice *err = nullptr;
    };
    struct Outcome {
        bool passed = false;
        // False only when the report was to be written and could not be.
        bool reportWritten = true;
    };
    static int runAndExitCode(const Console &console);
    static Outcome run(bool writeLog, const Console &console);

    // Where the report goes: the argument after the first "--selftest-out" (relative to the
    // working folder), else "selftest.json" in the logs folder.
    static QString outputPath(const QStringList &arguments);
    // Creates the folder of `path` and replaces the file at `path` with the report atomically.
    static Result<Done, FileError> write(const SelftestReport &report, const QString &path);
};

} // namespace vintrel
