#pragma once

#include <QString>

#include <optional>

namespace vintrel::peltoai {

// The clean-up steps that both reply parsers apply to a model's output text. Characters are
// user-perceived characters; trimming removes Unicode white space and line breaks at both ends.

// Trims the text; when it then begins with a fence of three backticks, drops the opening
// fence line (up to and including the first line feed that is a character of its own: a
// carriage return and line feed pair is one character and not a line feed) and the last
// fence mark with everything after it, and trims again.
QString stripFences(const QString &text);

// The span from the first "{" through the last "}" when the first comes before the last.
std::optional<QString> extractJSONObject(const QString &text);

// The trimmed text, cut to `limit` characters: a longer one keeps its first `limit` - 3
// characters, trimmed, followed by "…".
QString trimmedAndLimited(const QString &text, qsizetype limit);

} // namespace vintrel::peltoai
