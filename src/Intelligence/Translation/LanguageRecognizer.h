#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace vintrel {

// The dominant language of a text as a recognizer sees it, with its share of the text.
struct LanguageHypothesis {
    QString code;      // the recognizer's own code, before LanguageDetector folds it
    double confidence; // 0 to 1
};

// Guesses the language of a text. Safe from any thread; each call stands alone.
class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;

    // The dominant language, or nothing when the text is undetermined.
    virtual std::optional<LanguageHypothesis> dominantLanguage(const QString &text) const = 0;

    static LanguageRecognizer &shared();
    // Null restores the built-in recognizer.
    static void setSharedForTesting(std::shared_ptr<LanguageRecognizer> recognizer);
};

} // namespace vintrel
