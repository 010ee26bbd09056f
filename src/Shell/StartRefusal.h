#pragma once

#include <QString>

namespace vintrel::startRefusal {

// Whether the launch can put a window on the screen.
enum class Screen { none, reachable };

// Says why this launch ends without starting the program, or without handing its request to
// the one running, where the user looks, and returns the launch's exit status, 1. The reason
// goes to standard error and to the diagnostic log. With a screen, a notice shows it too until
// it is clicked or failureNotice::seconds pass, unless standard error is a terminal, whose user
// reads it there: a launch from the desktop, its autostart or a hotkey shows nothing else. Starts
// the application object for the notice when none runs.
int tell(const QString &reason, Screen screen);

} // namespace vintrel::startRefusal
