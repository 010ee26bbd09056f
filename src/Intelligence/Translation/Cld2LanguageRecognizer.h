#pragma once

#include "Intelligence/Translation/LanguageRecognizer.h"

namespace vintrel {

// CLD2 over the plain text. The dominant language is CLD2's first, its confidence that
// language's percentage of the text over 100. CLD2's odd codes come back as the usual ones
// ("iw" as "he", "jw" as "jv", "zh" as "zh-Hans"), and its unknown and script-only results
// ("un", "xxx", "xx-…") as nothing.
class Cld2LanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString &text) const override;

    // CLD2's code as the rest of the program spells it; nothing for an undetermined one.
    static std::optional<QString> normalizedCode(const QString &cld2Code);
};

} // namespace vintrel
