#pragma once

namespace vintrel::failureNotice {

// How long a notice that something failed stays, in seconds, unless the user dismisses it
// first: a confirmation may pass in a moment, but a failure must be there when the user looks
// back, and its whole reason read.
inline constexpr double seconds = 30;

} // namespace vintrel::failureNotice
