#pragma once

#include <QString>

#include <functional>

class QObject;

namespace vintrel {

// The diagnostics buttons of the settings window: "Open Logs folder" and "Report a Problem…".
class DiagnosticActions {
public:
    // Creates the logs folder when missing and opens it in the file manager.
    static void openFolder();
    // Starts a problem report and returns at once. While one is still being built, another
    // request is ignored. `told` runs once the report is done, unless `context` is gone by
    // then, with the line the user should see (where the report is, or why it failed), or
    // empty when a mail to support was opened instead.
    static void reportProblem(const QObject *context = nullptr,
                              std::function<void(const QString &)> told = {});
};

} // namespace vintrel
