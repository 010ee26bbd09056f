#pragma once

#include <QFont>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace vintrel {

// How one run of formatted text looks. Unset members leave the view's own look in place.
struct TextStyle {
    enum class Colour {
        none,  // the view's colour (a heading's indentation, line breaks)
        label, // the primary text colour
        link,  // the link colour
    };
    std::optional<QFont> font;
    Colour colour = Colour::none;
    bool underline = false;
    // The target of a link as the text wrote it. Carried as data: whoever shows the text
    // decides what a click may open.
    std::optional<QUrl> link;

    // A font in the primary text colour; a font and nothing else.
    static TextStyle label(const QFont &font)
    {
        TextStyle style;
        style.font = font;
        style.colour = Colour::label;
        return style;
    }
    static TextStyle fontOnly(const QFont &font)
    {
        TextStyle style;
        style.font = font;
        return style;
    }

    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// A stretch of `FormattedText::text` in UTF-16 units, with its style.
struct TextRun {
    qsizetype start = 0;
    qsizetype length = 0;
    TextStyle style;

    friend bool operator==(const TextRun &, const TextRun &) = default;
};

// Plain text with runs of formatting: what the translation shows. Never markup: the runs are
// built from the text, so nothing in it is interpreted as HTML.
struct FormattedText {
    QString text;
    std::vector<TextRun> runs; // in order, adjacent equal styles merged; gaps have no style

    // The style at a UTF-16 offset; an empty style in a gap.
    TextStyle styleAt(qsizetype offset) const;
};

// Renders the small set of markdown-like markup a translation may carry (headings, bullets,
// numbered items, fenced code, bold, italic, inline code, underline, links) line by line, and
// gives the plain text that the rendering shows. Patterns run as QRegularExpression with
// Unicode properties. Pure; any thread.
class TranslateFormatting {
public:
    TranslateFormatting() = delete;

    static constexpr int defaultFontSize = 14;
    // How many spans one inline rule rewrites in one line; later ones keep their markup.
    static constexpr int spansPerRule = 40;

    static FormattedText attributedString(const QString &markdown, int fontSize = defaultFontSize);
    // Exactly the characters of attributedString(markdown).
    static QString plainText(const QString &markdown);

    // The fonts of the rendering at size S: body S, headings S + 5 / + 3 / + 1 semibold,
    // code S − 1 monospaced.
    static QFont bodyFont(int size);
    static QFont semiboldFont(int size);
    static QFont monospacedFont(int size);
};

} // namespace vintrel
