#pragma once

#include "Design/Tokens/PeltoAnimation.h"

namespace vintrel {

// The three motions of the interface. Callers read reduce motion from designContext.
struct PeltoMotion {
    PeltoMotion() = delete;
    // Spring of response 0.28 s and damping fraction 0.86.
    static const PeltoAnimation &selection();
    // Ease-out of 0.16 s.
    static const PeltoAnimation &insert();
    // Ease-out of 0.12 s.
    static const PeltoAnimation &press();
    // An ease-out of 0.12 s with reduce motion on, else selection().
    static PeltoAnimation selection(bool reduceMotion);
    // An ease-out of 0.1 s with reduce motion on, else insert().
    static PeltoAnimation insert(bool reduceMotion);
};

} // namespace vintrel
