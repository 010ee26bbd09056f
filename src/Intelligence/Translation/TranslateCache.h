#pragma once

#include "Intelligence/Translation/TranslateResult.h"

#include <QString>

#include <optional>

namespace vintrel {

// The one in-memory store of finished translations, shared by the cloud and on-device
// providers for the whole run. Bounded by emptying it whole: before an insert finds more than
// `capacity` entries it clears them all, so it never holds more than capacity + 1. Each read
// and write is one indivisible step; safe from any thread.
class TranslateCache {
public:
    TranslateCache() = delete;

    static constexpr qsizetype capacity = 40;

    static std::optional<TranslateResult> lookup(const QString &key);
    // Replaces what the key held.
    static void insert(const QString &key, const TranslateResult &result);

    static qsizetype sizeForTesting();
    static void clearForTesting();
};

} // namespace vintrel
