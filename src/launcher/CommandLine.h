#pragma once

#include <string>

namespace vintrel::launcher::commandLine {

// What a launch's arguments ask of the launcher itself.
enum class Request {
    run,           // start the program, or hand the arguments to the running one
    help,          // --help: the usage on standard output
    version,       // --version: the version on standard output
    unknownOption, // an option nobody takes, or one out of place: the usage on standard
                   // error, status 2
};

struct Reading {
    Request request = Request::run;
    std::string problem; // unknownOption: what is wrong, naming the option as given
};

// Reads argv (the program's name first). Options are the arguments that start with "-" (a
// lone "-" is none): --help and --version win wherever they stand; --selftest and
// --selftest-out FILE are the program's, the second only beside the first; anything else is
// unknown. The first option refused is the one reported.
Reading read(int argc, const char *const *argv);

// The usage text: the options, the vintrel:// routes and where the README is.
std::string usage();

} // namespace vintrel::launcher::commandLine
