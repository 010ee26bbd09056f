#include "CommandLine.h"

#include <climits>
#include <cstring>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace vintrel::launcher::commandLine {

namespace {

bool isFile(const std::string &path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The README installed beside the launcher (share/doc/vintrel), else the one of the sources
// this build came from, else where it is found in the sources.
std::string readmePlace()
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length > 0) {
        std::string installed(self, std::size_t(length));
        installed.erase(installed.rfind('/') + 1);
        installed += "../share/doc/vintrel/README.md";
        if (isFile(installed)) {
            char resolved[PATH_MAX];
            return ::realpath(installed.c_str(), resolved) ? std::string(resolved) : installed;
        }
    }
#ifdef VINTREL_SOURCE_README
    if (isFile(VINTREL_SOURCE_README))
        return VINTREL_SOURCE_README;
#endif
    return "README.md at the top of Vintrel's sources";
}

} // namespace

Reading read(int argc, const char *const *argv)
{
    Reading reading;
    bool selftest = false;
    // Where the first --selftest-out stood and where the first unknown option did.
    int reportAt = 0;
    int unknownAt = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument.size() < 2 || argument.front() != '-')
            continue;
        if (argument == "--help")
            return {Request::help, {}};
        if (argument == "--version")
            return {Request::version, {}};
        if (argument == "--selftest") {
            selftest = true;
            continue;
        }
        if (argument == "--selftest-out") {
            if (reportAt == 0)
                reportAt = i;
            ++i; // its file, whatever its name
            continue;
        }
        if (unknownAt == 0) {
            unknownAt = i;
            reading = {Request::unknownOption, "unknown option " + std::string(argument)};
        }
    }
    // Without --selftest nothing would read the report's file, and the tray program would
    // start instead of the self-test the user meant.
    if (reportAt > 0 && !selftest && (unknownAt == 0 || reportAt < unknownAt))
        reading = {Request::unknownOption, "--selftest-out is only taken with --selftest"};
    return reading;
}

std::string usage()
{
    return R"(Usage: vintrel [--selftest [--selftest-out FILE]] [URL...]
       vintrel --help | --version

Vintrel lives in the system tray. Started without arguments it starts there, or opens the
tray panel of the Vintrel already running; each vintrel:// URL is handed to the running
Vintrel, which is started first when none runs.

Options:
  --help                print this help and exit
  --version             print the version and exit
  --selftest            run the built-in self-test on a private empty profile, print its
                        JSON report and exit 0 when every check passed, 1 otherwise
  --selftest-out FILE   write that report to FILE (by default selftest.json in
                        $XDG_STATE_HOME/Vintrel/Logs)

URLs: vintrel://ROUTE[?then=ACTION,...], ACTION one of copy, save, saveAs, edit, pin,
thumbnail (in place of the after-capture setting):
  grab/area  grab/window  grab/fullscreen  grab/repeat  grab/scrolling  window/front
  grab/delayed?seconds=N
  ocr  translate
  record/demo  record/area
  load/clipboard  load/file?path=/ABSOLUTE/PATH
  settings?tab=general|capture|intelligence|shortcuts|translate|advanced|about
  selftest

More in )" +
           readmePlace() + "\n";
}

} // namespace vintrel::launcher::commandLine
