/*
 * Turns a model's free-form answer into a generate response by trying, in order, the
 * fence-stripped text as one JSON object and then the span between its outermost braces. Each
 * attempt needs title and summary to be absent, null or text; absent or null become an empty
 * string before trimming and limiting. When neither attempt reads, the capture ID comes back with
 * an empty title and summary.
 */
#include "AIContract/PeltoAIMetadataParser.h"

#include "AIContract/PeltoAIJsonObject.h"
#include "AIContract/PeltoAIModelOutput.h"

#include <optional>

namespace vintrel {

namespace {

struct Payload {
    std::optional<QString> title;
    std::optional<QString> summary;
};

// One JSON object whose `title` and `summary` are each absent, null or text.
std::optional<Payload> readPayload(const QString &text)
{
    const auto value = peltoai::parseObject(text.toUtf8());
    if (!value)
        return std::nullopt;
    const auto title = json::readOptionalString(*value, "title");
    const auto summary = json::readOptionalString(*value, "summary");
    // Either member holding another type rejects the whole candidate, so the braces fallback is
    // tried next.
    if (!title || !summary)
        return std::nullopt;
    return Payload{*title, *summary};
}

PeltoAIGenerateResponse response(const Payload &payload, const QString &captureID)
{
    return {captureID,
            peltoai::trimmedAndLimited(payload.title.value_or(QString()),
                                       PeltoAIMetadataParser::titleLimit),
            peltoai::trimmedAndLimited(payload.summary.value_or(QString()),
                                       PeltoAIMetadataParser::summaryLimit)};
}

} // namespace

PeltoAIGenerateResponse PeltoAIMetadataParser::parse(const QString &modelOutput,
                                                     const QString &captureID)
{
    const QString cleaned = peltoai::stripFences(modelOutput);
    if (const auto payload = readPayload(cleaned))
        return response(*payload, captureID);
    if (const auto object = peltoai::extractJSONObject(cleaned)) {
        if (const auto payload = readPayload(*object))
            return response(*payload, captureID);
    }
    return {captureID, {}, {}};
}

} // namespace vintrel
