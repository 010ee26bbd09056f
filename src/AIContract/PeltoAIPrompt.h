#pragma once

#include <QString>

namespace vintrel {

// The prompts with which the AI annotation service asks its model for a capture's title and
// summary.
class PeltoAIPrompt {
public:
    PeltoAIPrompt() = delete;

    // Recognised text beyond this many characters is left out of the prompt.
    static constexpr qsizetype ocrTextLimit = 4000;

    // The ten lines of instructions, joined by line feeds.
    static QString system();
    // The two fixed sentences, then "SOURCE_CONTEXT:" and the trimmed context when it is not
    // blank, then "OCR_TEXT:" and the trimmed text (its first 4000 characters) when it is not
    // blank; parts separated by a blank line.
    static QString userPrompt(const QString &ocrText, const QString &sourceContext);
};

} // namespace vintrel
