#pragma once

#include <QString>

// The file a user starts this program by. That is the small launcher that hands a later launch
// to the running program before anything heavy loads, and that handed this process on when no
// program was running; started without it, the program's own executable. The desktop entries,
// a relaunch and the update name this file, so that every later start goes through the quick
// hand-over.
namespace vintrel::programFile {

// Takes the launcher's path from the environment and removes it there, so that no program we
// start inherits it. A path that is not an absolute path of an executable file is ignored.
// Called first thing in main, before any thread exists.
void adoptLauncherFromEnvironment();
// The launcher adopted, else this process's own executable (an application object must exist
// for that).
QString path();

} // namespace vintrel::programFile
