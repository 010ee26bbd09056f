// Vintrel's launcher: what users, desktop entries and links start. A launch while the program
// runs for this user and display only hands its arguments over, so this process links nothing
// but the C and C++ libraries and xcb, and hands over before anything heavy is loaded. Every
// other launch becomes the program itself, with the same arguments and environment.

#include "BuildInfo.h"
#include "CommandLine.h"
#include "Foundation/InstanceProtocol.h"
#include "RunningInstance.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

using namespace vintrel;
using namespace vintrel::launcher;

namespace {

// Replaces this process with the program, installed as libexec/vintrel/vintrel beside the
// folder of this launcher (bin/ once installed, src/ in a build tree). Returns only when that
// fails, with the process's exit status.
int becomeProgram(char **argv)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "vintrel: The launcher cannot tell where it is installed: %s\n",
                     std::strerror(errno));
        return 1;
    }
    self[length] = '\0';
    std::string program(self);
    program.erase(program.rfind('/') + 1);
    program += "../libexec/vintrel/vintrel";
    ::setenv(instanceProtocol::launcherVariable, self, 1);
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "vintrel: The program %s cannot be started: %s\n", program.c_str(),
                 std::strerror(errno));
    return 1;
}

// Becomes the program only to tell the user `reason`, which this launch ends with, where they
// look (a notice, the diagnostic log), as a launcher without a toolkit cannot; says it on
// standard error when the program cannot be started.
int tellThroughProgram(char **argv, const std::string &reason)
{
    ::setenv(instanceProtocol::refusalVariable, reason.c_str(), 1);
    const int status = becomeProgram(argv);
    std::fprintf(stderr, "vintrel: %s\n", reason.c_str());
    return status;
}

// Whether the X display can be reached and lists the screen asked for, as the program's own
// probe asks before anything else; when not, the program says why.
bool displayReachable(const char *display)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display, &screenNumber);
    bool reachable = connection && !xcb_connection_has_error(connection);
    if (reachable) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        reachable = it.rem && it.data;
    }
    if (connection)
        xcb_disconnect(connection);
    return reachable;
}

bool hasArgument(int argc, char **argv, const char *wanted)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], wanted) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Answered here, without starting or waking the program.
    const commandLine::Reading reading = commandLine::read(argc, argv);
    switch (reading.request) {
    case commandLine::Request::help:
        std::fputs(commandLine::usage().c_str(), stdout);
        return 0;
    case commandLine::Request::version:
        std::printf("%s %s\n", build::displayName, build::version);
        return 0;
    case commandLine::Request::unknownOption:
        std::fprintf(stderr, "vintrel: %s\n\n%s", reading.problem.c_str(),
                     commandLine::usage().c_str());
        return 2;
    case commandLine::Request::run:
        break;
    }
    // The self-test runs in a process of its own, never through the running program.
    if (hasArgument(argc, argv, "--selftest"))
        return becomeProgram(argv);
    const char *display = std::getenv("DISPLAY");
    if (!display || !display[0] || !displayReachable(display))
        return becomeProgram(argv);
    // Arguments the toolkit would not read back as the same bytes, and a message too long to
    // hand over, are the program's to handle and explain.
    const auto message = instanceProtocol::messageFromArguments(argc - 1, argv + 1);
    if (!message || message->size() > instanceProtocol::maxMessageBytes)
        return becomeProgram(argv);
    const auto instance = RunningInstance::find(instanceProtocol::displayKey(display));
    if (!instance)
        return becomeProgram(argv);

    // As long as the program itself waits: a holder that is still starting is waited for.
    const Delivery delivery = instance->deliver(
        *message, instanceProtocol::handOverTimeout(instance->holder().value_or(0)));
    switch (delivery.outcome) {
    case Delivery::Outcome::taken:
        return 0;
    case Delivery::Outcome::gone:
        return becomeProgram(argv);
    case Delivery::Outcome::unanswered:
        break;
    }
    // Sending the message again through the program could deliver it twice, should the running
    // one wake up: the launch ends here, naming the process to end.
    if (delivery.processId > 0)
        return tellThroughProgram(argv, "The running Vintrel (process " +
                                            std::to_string(delivery.processId) +
                                            ") did not answer: " + delivery.detail +
                                            ". End that process and start Vintrel again.");
    return tellThroughProgram(argv, "The running Vintrel did not answer: " + delivery.detail);
}
