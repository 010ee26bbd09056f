#pragma once

#include "AIContract/PeltoAIRecords.h"

#include <QString>

namespace vintrel {

// Reads the translation out of the model's answer: a small JSON object, fenced or wrapped in
// other text, or plain text. Never fails: unreadable output gives an empty translation.
class PeltoAITranslateParser {
public:
    PeltoAITranslateParser() = delete;

    // The most characters of source text that one translation request carries.
    static constexpr qsizetype characterLimit = 1500;

    static PeltoAITranslateResponse parse(const QString &modelOutput, const QString &requestID);
};

} // namespace vintrel
