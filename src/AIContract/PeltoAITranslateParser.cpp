#include "AIContract/PeltoAITranslateParser.h"

#include "AIContract/PeltoAIJsonObject.h"
#include "AIContract/PeltoAIModelOutput.h"

#include <optional>

namespace vintrel {

namespace {

// The trimmed text, or nothing when it is blank.
std::optional<QString> sanitize(const std::optional<QString> &value)
{
    QString trimmed = value.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// `translated` of one JSON object whose `translated` is absent, null or text; nothing when the
// object cannot be read or holds no translation.
std::optional<QString> translationIn(const QString &text)
{
    const auto value = peltoai::parseObject(text.toUtf8());
    if (!value)
        return std::nullopt;
    const auto translated = json::readOptionalString(*value, "translated");
    if (!translated)
        return std::nullopt;
    return sanitize(*translated);
}

} // namespace

PeltoAITranslateResponse PeltoAITranslateParser::parse(const QString &modelOutput,
                                                       const QString &requestID)
{
    const QString cleaned = peltoai::stripFences(modelOutput);
    if (const auto translated = translationIn(cleaned))
        return {requestID, *translated};
    if (const auto object = peltoai::extractJSONObject(cleaned)) {
        if (const auto translated = translationIn(*object))
            return {requestID, *translated};
    }
    if (const auto plain = sanitize(cleaned); plain && !plain->startsWith(u'{'))
        return {requestID, *plain};
    return {requestID, {}};
}

} // namespace vintrel
