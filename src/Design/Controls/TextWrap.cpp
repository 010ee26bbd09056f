#include "Design/Controls/TextWrap.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace vintrel::textWrap {

namespace {

constexpr QChar openingQuote(0x201C);
constexpr QChar closingQuote(0x201D);

// Where a line of one paragraph may end: index i stands for the place before paragraph[i].
struct BreakPlaces {
    // The text's own break opportunities, kept inside a quoted name (a path) only after a slash
    // or a space, so that a path breaks between its folders rather than inside their names.
    std::vector<bool> preferred;
    // All of the text's own opportunities: inside a name that no line can hold, its hyphens.
    std::vector<bool> own;
    // Never, not even inside a word that no line can hold: right after an opening quote and
    // the signs that begin the name ("“/", "“~/"), and right before a closing quote. The quotes
    // stay with the name's first and last segments.
    std::vector<bool> forbidden;
    // Between two characters as drawn: where a word that no line can hold is cut.
    std::vector<bool> grapheme;
};

BreakPlaces breakPlaces(const QString &paragraph)
{
    const qsizetype size = paragraph.size();
    BreakPlaces places{std::vector<bool>(size + 1), std::vector<bool>(size + 1),
                       std::vector<bool>(size + 1), std::vector<bool>(size + 1)};
    QTextBoundaryFinder lineBreaks(QTextBoundaryFinder::Line, paragraph);
    for (qsizetype at = lineBreaks.toNextBoundary(); at > 0; at = lineBreaks.toNextBoundary())
        places.own[at] = true;
    places.preferred = places.own;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, paragraph);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
        places.grapheme[at] = true;

    bool quoted = false;
    bool nameBegun = false;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = paragraph[i];
        if (c == closingQuote) {
            places.forbidden[i] = true;
            quoted = false;
        } else if (quoted) {
            const QChar previous = paragraph[i - 1];
            if (!nameBegun)
                places.forbidden[i] = true;
            else if (previous != QLatin1Char('/') && !previous.isSpace())
                places.preferred[i] = false;
            nameBegun = nameBegun || c.isLetterOrNumber();
        }
        if (c == openingQuote) {
            quoted = true;
            nameBegun = false;
        }
    }
    for (qsizetype i = 0; i <= size; ++i) {
        places.preferred[i] = places.preferred[i] && !places.forbidden[i];
        places.own[i] = places.own[i] && !places.forbidden[i];
        places.grapheme[i] = places.grapheme[i] && !places.forbidden[i];
    }
    return places;
}

// The end of the line that begins at `start`: the farthest preferred place whose line fits;
// else, for a word no line can hold, the farthest of its own places that fits, else the farthest
// place between characters; at least one character, however narrow the line.
qsizetype lineEnd(const QString &paragraph, const BreakPlaces &places, qsizetype start,
                  const QFontMetricsF &metrics, qreal width)
{
    const qsizetype size = paragraph.size();
    const auto fits = [&](qsizetype end) {
        return metrics.horizontalAdvance(paragraph.mid(start, end - start).trimmed()) <= width;
    };
    qsizetype first = -1;
    for (const std::vector<bool> *allowed : {&places.preferred, &places.own, &places.grapheme}) {
        first = -1;
        qsizetype best = -1;
        for (qsizetype end = start + 1; end <= size; ++end) {
            if (end < size && !(*allowed)[end])
                continue;
            if (first < 0)
                first = end;
            if (!fits(end))
                break;
            best = end;
        }
        if (best > 0)
            return best;
    }
    return first;
}

} // namespace

QStringList lines(const QString &text, const QFont &font, qreal width, int maxLines,
                  Qt::TextElideMode elide)
{
    QStringList result;
    if (text.isEmpty())
        return result;
    width = std::max<qreal>(width, 1);
    const QFontMetricsF metrics(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        const QString &paragraph = paragraphs[p];
        const BreakPlaces places = breakPlaces(paragraph);
        qsizetype start = 0;
        do {
            if (maxLines > 0 && result.size() == maxLines - 1) {
                // The last line allowed holds all the rest.
                const QString rest =
                    (QStringList{paragraph.mid(start)} + paragraphs.mid(p + 1)).join(u' ');
                result.append(metrics.elidedText(rest.trimmed(), elide, width));
                return result;
            }
            const qsizetype end =
                paragraph.isEmpty() ? 0 : lineEnd(paragraph, places, start, metrics, width);
            result.append(paragraph.mid(start, end - start).trimmed());
            start = end;
        } while (start < paragraph.size());
    }
    return result;
}

} // namespace vintrel::textWrap
