#pragma once

#include "Intelligence/Translation/TranslateEngineKind.h"

#include <QString>

#include <optional>

namespace vintrel {

// One finished translation.
struct TranslateResult {
    QString original;   // the text as the caller gave it, untrimmed
    QString translated; // trimmed; the original itself when `alreadyTarget`
    std::optional<QString> sourceLanguage;
    QString targetLanguage; // as the provider received it, not canonicalised
    TranslateEngineKind engine = TranslateEngineKind::cloud;
    bool alreadyTarget = false;

    friend bool operator==(const TranslateResult &, const TranslateResult &) = default;
};

} // namespace vintrel
