#pragma once

#include "Capture/CaptureError.h"
#include "Foundation/Result.h"

#include <optional>

namespace vintrel {

// How a pick ends: with a value; with nothing, when the user cancelled; with pickerBusy or
// pickReplaced when the request was turned down for another (see CaptureError::isTurnedDown,
// which callers tell apart from a failure); or with the error that stopped it. Callers show
// a failure and treat nothing as a cancel.
template <typename T> using PickOutcome = Result<std::optional<T>, CaptureError>;

template <typename T> PickOutcome<T> pickedNothing()
{
    return PickOutcome<T>(std::optional<T>());
}

} // namespace vintrel
