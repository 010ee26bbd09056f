/*
 * Text clean-up shared by both reply parsers: fence stripping, brace extraction and grapheme-aware
 * cutting to a length limit.
 */
#include "AIContract/PeltoAIModelOutput.h"

#include "Foundation/TextUnits.h"

namespace vintrel::peltoai {

namespace {

const QString kFence = QStringLiteral("```");

// The first line feed that is a character by itself, not the end of a CR LF pair.
qsizetype firstLoneLineFeed(const QString &text)
{
    // Returns -1 when every line feed follows a carriage return, and then the opening fence line
    // stays in place.
    for (qsizetype i = text.indexOf(u'\n'); i != -1; i = text.indexOf(u'\n', i + 1)) {
        if (i == 0 || text.at(i - 1) != u'\r')
            return i;
    }
    return -1;
}

} // namespace

QString stripFences(const QString &text)
{
    QString result = text.trimmed();
    if (result.startsWith(kFence)) {
        const qsizetype lineFeed = firstLoneLineFeed(result);
        // Without a lone line feed nothing is removed here, and lastIndexOf may then find the
        // opening mark itself: "```json" with no closing mark truncates to an empty string.
        if (lineFeed != -1)
            result.remove(0, lineFeed + 1);
        const qsizetype closing = result.lastIndexOf(kFence);
        if (closing != -1)
            result.truncate(closing);
    }
    return result.trimmed();
}

std::optional<QString> extractJSONObject(const QString &text)
{
    const qsizetype open = text.indexOf(u'{');
    const qsizetype close = text.lastIndexOf(u'}');
    if (open == -1 || close == -1 || open >= close)
        return std::nullopt;
    return text.mid(open, close - open + 1);
}

QString trimmedAndLimited(const QString &text, qsizetype limit)
{
    const QString trimmed = text.trimmed();
    if (text::graphemeCount(trimmed) <= limit)
        return trimmed;
    // Keeps limit - 3 graphemes plus one ellipsis: a 100-character title with limit 80 keeps 77,
    // so the result has at most 78 characters after the inner trim.
    return text::graphemePrefix(trimmed, limit - 3).trimmed() + QChar(0x2026);
}

} // namespace vintrel::peltoai
