/*
 * Answers the "--selftest" command line: a run ignores its flag, prints one JSON line saying the
 * checks are not built, and reports failure, exit status 1.
 */
#include "Update/Selftest.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace vintrel {

bool Selftest::isCLI()
{
    return QCoreApplication::arguments().contains(QStringLiteral("--selftest"));
}

bool Selftest::run(bool)
{
    std::fputs("{\"passed\":false,\"error\":\"The self-test is not built into this version of "
               "Vintrel yet.\"}\n",
               stdout);
    std::fflush(stdout);
    return false;
}

int Selftest::runAndExitCode()
{
    return run(true) ? 0 : 1;
}

} // namespace vintrel
