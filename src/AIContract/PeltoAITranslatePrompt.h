#pragma once

#include <QString>

namespace vintrel {

// The prompts with which the AI annotation service asks its model for a translation, and the
// model's token budget.
class PeltoAITranslatePrompt {
public:
    PeltoAITranslatePrompt() = delete;

    // The eight lines of instructions, joined by line feeds.
    static QString system();
    // "Translate the following text into <target>.", "Return JSON only with key translated.",
    // "SOURCE_LANGUAGE: <trimmed source>" when the source is not blank, and "TEXT:" with the
    // text's first 1500 characters (untrimmed); parts separated by a blank line.
    static QString userPrompt(const QString &text, const QString &sourceLanguage,
                              const QString &targetLanguageName);
    // Twice the text's character count, within 128 … 1024.
    static int maxTokens(const QString &text);
};

} // namespace vintrel
