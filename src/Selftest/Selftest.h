#pragma once

#include "Foundation/Files.h"
#include "Foundation/Result.h"
#include "Selftest/SelftestReport.h"

#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace vintrel {

class AppModel;

// The built-in self-test: 25 named checks of the editing model, the preview and export, the
// pixel readout, image geometry and the translation session, made on the program's model it is
// handed with a generated 400 by 300 image, reported as JSON.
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

    // Gives the model the checks run on. The command-line run asks for it only once its
    // private profile is in place, since the model reads preferences and history when it is
    // made.
    using ModelSource = std::function<AppModel &()>;

    // True when a process argument is exactly "--selftest".
    static bool isCLI();
    // The command-line run: 0 when every check passed and the report was written, else 1.
    static int runAndExitCode(const ModelSource &model);
    // Runs every check on `model`, writes the report file when `writeLog` is true, prints the
    // report to standard output; true when no check failed. A report that cannot be written
    // gives one line on standard error and leaves the result to the checks.
    static bool run(AppModel &model, bool writeLog);
    // The "selftest" URL route's run: as run(model, true), and the outcome's summary in the
    // diagnostic log, since nothing on screen tells of it.
    static void runAndLog(AppModel &model);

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
        // What a person reads of the run: how many checks passed, which failed, and where
        // the report went or why it could not be written there.
        QString summary;
    };
    static int runAndExitCode(const ModelSource &model, const Console &console);
    static Outcome run(AppModel &model, bool writeLog, const Console &console);

    // Where the report goes: the argument after the first "--selftest-out" (relative to the
    // working folder), else "selftest.json" in the logs folder.
    static QString outputPath(const QStringList &arguments);
    // Creates the folder of `path` and replaces the file at `path` with the report atomically.
    static Result<Done, FileError> write(const SelftestReport &report, const QString &path);
};

} // namespace vintrel
