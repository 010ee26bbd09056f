/*
 * Runs the self-test in-process with its output and error streams captured in memory buffers, then
 * parses the captured output as the JSON report. runSelftest picks one of the two entry points.
 * SelftestRun holds whichever result that entry gives plus both streams, and its helpers parse the
 * report again on every call. allCaseNames lists the run order that the tests compare names()
 * against.
 */
#pragma once

// Runs the self-test in-process with its streams captured, and reads its report back.

#include "App/AppModel.h"
#include "Foundation/Json.h"
#include "Selftest/Selftest.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vintrel::testing {

// outcome is filled only through Entry::run and exitCode only through Entry::runAndExitCode;
// otherwise exitCode stays -1.
struct SelftestRun {
    Selftest::Outcome outcome;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;

    // The report printed on standard output; null when it does not parse.
    json::Json report() const
    {
        // The whole captured output is parsed as one JSON document.
        auto parsed = json::parse(out);
        return parsed ? parsed.value() : json::Json();
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        // A report with no cases array gives an empty list, and a case with no name gives an empty
        // string.
        for (const auto &c : report().value("cases", json::Json::array()))
            result.push_back(c.value("name", ""));
        return result;
    }
    json::Json named(const std::string &name) const
    {
        for (const auto &c : report().value("cases", json::Json::array())) {
            if (c.value("name", "") == name)
                return c;
        }
        // A missing case is a non-fatal failure, and the caller gets a null value back.
        ADD_FAILURE() << "no case " << name;
        return {};
    }
};

enum class Entry { run, runAndExitCode };

inline SelftestRun runSelftest(const QStringList &arguments, Entry entry = Entry::runAndExitCode,
                               bool writeLog = true)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const Selftest::Console console{arguments, &out, &err};
    SelftestRun run;
    // This entry is handed a function that returns the shared model, not the model itself;
    // writeLog is used only by the other entry.
    if (entry == Entry::runAndExitCode) {
        run.exitCode =
            Selftest::runAndExitCode([]() -> AppModel & { return AppModel::shared(); }, console);
    } else {
        run.outcome = Selftest::run(AppModel::shared(), writeLog, console);
    }
    // The buffers are read after the run, so they hold everything it wrote.
    run.out = out.data();
    run.err = err.data();
    return run;
}

// The 25 cases of a complete run, in run order.
inline const std::vector<std::string> &allCaseNames()
{
    // The order matters: names() is compared element by element, and the failed-export test takes
    // the first nine names and the last three.
    static const std::vector<std::string> names = {
        "fixture-loaded",
        "pixeltools-png-red",
        "pixeltools-average-dark",
        "image-geometry-roundtrip",
        "annotate-all-tools",
        "rebuild-preview",
        "rebuild-budget",
        "counter-pin-steps",
        "export-annotated",
        "export-size",
        "export-draws-markup",
        "delete-selected",
        "undo-delete",
        "redo-delete",
        "crop-size",
        "crop-keeps-preview",
        "crop-rejects-empty",
        "undo-crop",
        "canvas-grows-past-top",
        "canvas-fill-matches-edge",
        "undo-canvas-grow",
        "crop-clamp-or-nil",
        "translation-rejects-stale-result",
        "translation-accepts-current-result",
        "translation-invalidates-dismissed-request",
    };
    return names;
}

} // namespace vintrel::testing
