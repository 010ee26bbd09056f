#pragma once

#include "Capture/CaptureError.h"
#include "Foundation/Result.h"

#include <optional>

namespace vintrel {

// How a pick ends: with a value; with nothing, when the user cancelled or the request was
// refused or replaced by a newer one; or with the error that stopped it. Callers show the
// error and treat nothing as a cancel.
template <typename T> using PickOutcome = Result<std::optional<T>, CaptureError>;

template <typename T> PickOutcome<T> pickedNothing()
{
    return PickOutcome<T>(std::optional<T>());
}

} // namespace vintrel
