#pragma once

namespace vintrel::descriptors {

// Marks every open descriptor above standard error close-on-exec. Descriptors a process
// inherited from whatever started it were never meant for the programs it starts in turn;
// called first thing in main, before any thread exists.
void closeAllOnExec();

} // namespace vintrel::descriptors
