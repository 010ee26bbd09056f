#pragma once

#include "Intelligence/Translation/LanguageRecognizer.h"

#include <QStringList>

#include <mutex>

namespace vintrel::testing {

// A recognizer that gives one fixed answer and records the texts it was asked about.
class FakeLanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<LanguageHypothesis> dominantLanguage(const QString &text) const override
    {
        std::lock_guard lock(m_mutex);
        asked.append(text);
        return answer;
    }

    std::optional<LanguageHypothesis> answer;
    mutable QStringList asked;

private:
    mutable std::mutex m_mutex;
};

} // namespace vintrel::testing
