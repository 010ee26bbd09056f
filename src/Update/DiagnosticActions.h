#pragma once

namespace vintrel {

// The diagnostics buttons of the settings window: "Open Logs folder" and "Report a Problem…".
class DiagnosticActions {
public:
    // Creates the logs folder when missing and opens it in the file manager.
    static void openFolder();
    // Starts a problem report and returns at once. While one is still being built, another
    // request is ignored.
    static void reportProblem();
};

} // namespace vintrel
