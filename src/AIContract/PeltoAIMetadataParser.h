#pragma once

#include "AIContract/PeltoAIRecords.h"

#include <QString>

namespace vintrel {

// Reads the title and summary out of the model's answer, which should be a small JSON object
// but may come fenced or wrapped in other text. Never fails: output that cannot be read gives
// an empty title and summary, which the program ignores.
class PeltoAIMetadataParser {
public:
    PeltoAIMetadataParser() = delete;

    static constexpr qsizetype titleLimit = 80;
    static constexpr qsizetype summaryLimit = 280;

    static PeltoAIGenerateResponse parse(const QString &modelOutput, const QString &captureID);
};

} // namespace vintrel
