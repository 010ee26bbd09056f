#pragma once

#include <QString>

#include <functional>

namespace vintrel {

// Trouble with the user's own files that the user must hear of: a file kept aside because it
// could not be read, a path that could not be written. Stores report from any thread; the
// program listens once it runs, writing each notice to the diagnostic log and to its status
// line. Notices reported before anyone listens wait for the listener, so a problem met while
// the preferences themselves load is not lost.
namespace fileNotices {

// Hands `message` to the listener, or keeps it until one is set. `subject` (a path) is
// reported once per run: a path that keeps failing does not repeat itself.
void report(const QString &subject, const QString &message);
// Sets the one listener, called on the reporting thread; it first receives the notices that
// waited. Null stops listening.
void listen(std::function<void(const QString &message)> listener);
// Forgets what was reported and waiting, for tests.
void resetForTesting();

} // namespace fileNotices

} // namespace vintrel
