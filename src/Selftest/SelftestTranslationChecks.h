#pragma once

#include "Selftest/SelftestRecords.h"

#include <QString>

#include <functional>

namespace vintrel {

// The self-test's checks of the translation session: a superseded request's result is
// refused, the current request's failure is taken, and a dismissed request's late result is
// refused. Runs on a session of its own; `setStatus` is the application's status line, which
// the taken failure sets to "Ready". GUI thread.
namespace selftestTranslationChecks {

void run(SelftestRecords &records, const std::function<void(const QString &)> &setStatus);

} // namespace selftestTranslationChecks
} // namespace vintrel
