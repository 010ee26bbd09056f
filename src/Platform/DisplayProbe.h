#pragma once

#include <QString>

namespace vintrel::displayProbe {

// Whether an X display can be reached now; `failure` says why not. Opens and closes a
// connection of its own.
bool reachable(QString *failure);
// The display's name without its screen number (":0.0" and ":0" give ":0"), for keying
// per-display state; empty without DISPLAY.
QString displayKey();

} // namespace vintrel::displayProbe
