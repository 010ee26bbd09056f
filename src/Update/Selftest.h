#pragma once

namespace vintrel {

// The command-line self-test (`vintrel --selftest`). The checks themselves come with the
// diagnostics subsystem; until then a run reports that they are not built and fails.
class Selftest {
public:
    Selftest() = delete;

    // True when the process arguments hold exactly "--selftest"; read afresh at every use.
    static bool isCLI();
    // Runs the checks on the GUI thread and prints the report; true when every check passed.
    static bool run(bool writeLog);
    // run(true) as an exit status: 0 when it passed, 1 when not.
    static int runAndExitCode();
};

} // namespace vintrel
