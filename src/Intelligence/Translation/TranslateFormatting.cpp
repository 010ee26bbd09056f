/*
 * Renders the small Markdown subset used in translations into text plus styled runs.
 * attributedString splits the input into lines, toggles code mode on fence lines and hands every
 * other line to attributedLine. attributedLine handles headings, bullets and numbered items, then
 * inlineRules applies bold, italic, code, underline and link spans in that order. Every StyledText
 * in one rendering shares a single style table, so style indices stay meaningful when line pieces
 * are appended into the result. finish() then merges equal neighbours into runs.
 */
#include "Intelligence/Translation/TranslateFormatting.h"

#include "Design/Tokens/DesignFont.h"
#include "Intelligence/Translation/LayoutPart.h"

#include <QRegularExpression>

#include <functional>
#include <map>

namespace vintrel {

namespace {

// Text with a style per UTF-16 unit, as index into a table shared by one rendering; -1 is no
// style at all.
class StyledText {
public:
    // The table is held by reference, so StyledTexts built for separate lines write into the same
    // table and can be appended to one another.
    explicit StyledText(std::vector<TextStyle> &table) : m_table(table) {}

    const QString &text() const { return m_text; }

    void append(const QString &text, std::optional<TextStyle> style)
    {
        const int index = style ? intern(*style) : -1;
        m_text += text;
        // One style index per UTF-16 unit keeps m_styles the same length as m_text.
        m_styles.insert(m_styles.end(), std::size_t(text.size()), index);
    }

    void append(const StyledText &other)
    {
        m_text += other.m_text;
        m_styles.insert(m_styles.end(), other.m_styles.begin(), other.m_styles.end());
    }

    // The new units take the style of the first unit they replace.
    void replace(qsizetype start, qsizetype length, const QString &with)
    {
        // A replacement at the very end has no unit to inherit from and gets no style.
        const int inherited =
            start < qsizetype(m_styles.size()) ? m_styles[std::size_t(start)] : -1;
        m_text.replace(start, length, with);
        m_styles.erase(m_styles.begin() + start, m_styles.begin() + start + length);
        m_styles.insert(m_styles.begin() + start, std::size_t(with.size()), inherited);
    }

    // Adds to the styles already there; a member set here replaces the same member.
    void addStyle(qsizetype start, qsizetype length, const std::function<void(TextStyle &)> &add)
    {
        // Maps each old index to the index made from it, so units that shared a style still share
        // one after this call and add runs once per distinct style.
        std::map<int, int> changed;
        const qsizetype end = std::min<qsizetype>(start + length, qsizetype(m_styles.size()));
        for (qsizetype i = std::max<qsizetype>(0, start); i < end; ++i) {
            int &index = m_styles[std::size_t(i)];
            const auto found = changed.find(index);
            if (found != changed.end()) {
                index = found->second;
                continue;
            }
            // An unstyled unit (-1) starts from a default TextStyle before add is applied.
            TextStyle style = index >= 0 ? m_table[std::size_t(index)] : TextStyle{};
            add(style);
            const int made = intern(style);
            changed.emplace(index, made);
            index = made;
        }
    }

    FormattedText finish() const
    {
        FormattedText out{m_text, {}};
        for (qsizetype i = 0; i < qsizetype(m_styles.size());) {
            const int index = m_styles[std::size_t(i)];
            qsizetype j = i + 1;
            // Neighbours merge when they have the same index or equal style values. Example:
            // indices [0, 0, 1, -1] with table[0] == table[1] give one run of length 3, and the
            // trailing -1 gives no run.
            while (
                j < qsizetype(m_styles.size()) &&
                (m_styles[std::size_t(j)] == index ||
                 (index >= 0 && m_styles[std::size_t(j)] >= 0 &&
                  m_table[std::size_t(m_styles[std::size_t(j)])] == m_table[std::size_t(index)])))
                ++j;
            if (index >= 0)
                out.runs.push_back({i, j - i, m_table[std::size_t(index)]});
            i = j;
        }
        return out;
    }

private:
    int intern(const TextStyle &style)
    {
        // Every call appends a new entry, even for a style already in the table. finish compares
        // by value, so the duplicates still merge.
        m_table.push_back(style);
        return int(m_table.size()) - 1;
    }

    std::vector<TextStyle> &m_table;
    QString m_text;
    std::vector<int> m_styles;
};

const QRegularExpression &regex(const char *pattern)
{
    // One compiled expression per pattern for the run.
    static thread_local std::map<const char *, QRegularExpression> compiled;
    auto found = compiled.find(pattern);
    if (found == compiled.end())
        found = compiled
                    .emplace(pattern,
                             QRegularExpression(QString::fromLatin1(pattern),
                                                QRegularExpression::UseUnicodePropertiesOption))
                    .first;
    return found->second;
}

constexpr const char *boldPattern = R"(\*\*(.+?)\*\*)";
// A single star that is not next to another star, so stars left over from bold markers never start
// an italic span.
constexpr const char *italicPattern = R"((?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*))";
constexpr const char *codePattern = R"(`([^`]+)`)";
constexpr const char *underlinePattern = R"(<u>(.+?)</u>)";
constexpr const char *linkPattern = R"(\[([^\]]+)\]\(([^)]+)\))";
// One to six hashes and any spaces after them; a seventh hash stays in the title.
constexpr const char *headingMarks = R"(^#{1,6}\s*)";
constexpr const char *numberMarker = R"(^\d+[.)]\s+)";

// One inline rule: each match, from the start of the text every time, becomes its group 1
// with `add` applied; at most spansPerRule times.
void apply(const char *pattern, StyledText &text,
           const std::function<void(TextStyle &, const QString &)> &add)
{
    const QRegularExpression &expression = regex(pattern);
    if (!expression.isValid())
        return;
    // Each pass matches from the start again. The markers of the span just handled are gone, so
    // "**a** and **b**" becomes "a and **b**" and then "a and b".
    for (int span = 0; span < TranslateFormatting::spansPerRule; ++span) {
        const QRegularExpressionMatch match = expression.match(text.text());
        // A match without group 1 ends the rule as well as no match does.
        if (!match.hasMatch() || match.lastCapturedIndex() < 1 || match.capturedStart(1) < 0)
            return;
        const QString inner = match.captured(1);
        const qsizetype start = match.capturedStart(0);
        text.replace(start, match.capturedLength(0), inner);
        // The style covers only the inner text, because the markers have already been replaced.
        text.addStyle(start, inner.size(), [&](TextStyle &style) { add(style, inner); });
    }
}

// Links, as many as there are, until one whose target is not a URL: it and every later link
// keep their brackets.
void applyLinks(StyledText &text)
{
    const QRegularExpression &expression = regex(linkPattern);
    if (!expression.isValid())
        return;
    for (;;) {
        const QRegularExpressionMatch match = expression.match(text.text());
        if (!match.hasMatch() || match.capturedStart(1) < 0 || match.capturedStart(2) < 0)
            return;
        const QUrl url(match.captured(2), QUrl::StrictMode);
        if (!url.isValid())
            return;
        const QString label = match.captured(1);
        const qsizetype start = match.capturedStart(0);
        text.replace(start, match.capturedLength(0), label);
        text.addStyle(start, label.size(), [&](TextStyle &style) {
            style.link = url;
            style.colour = TextStyle::Colour::link;
            style.underline = true;
        });
    }
}

// `base` is the line's font, made for `size`.
StyledText inlineRules(std::vector<TextStyle> &table, const QString &source, const QFont &base,
                       int size)
{
    StyledText text(table);
    // The whole source first gets the base label style, so every unit has an entry that the inline
    // rules then amend.
    text.append(source, TextStyle::label(base));
    // Every font comes from the line's base font, so the later rule's font wins on a span.
    apply(boldPattern, text, [&](TextStyle &style, const QString &) {
        style.font = TranslateFormatting::semiboldFont(size);
    });
    apply(italicPattern, text, [&](TextStyle &style, const QString &) {
        QFont italic = base;
        italic.setItalic(true);
        style.font = italic;
    });
    apply(codePattern, text, [&](TextStyle &style, const QString &) {
        // Inline code is one point smaller than the line, matching the fenced code style in
        // attributedString.
        style.font = TranslateFormatting::monospacedFont(size - 1);
    });
    apply(underlinePattern, text,
          [](TextStyle &style, const QString &) { style.underline = true; });
    applyLinks(text);
    return text;
}

StyledText attributedLine(std::vector<TextStyle> &table, const QString &line, int size)
{
    // Only leading spaces and tabs count as indentation, as LayoutPart defines them.
    const QString indentation = LayoutPart(line).leading;
    const QString body = line.mid(indentation.size());
    const QFont bodyFont = TranslateFormatting::bodyFont(size);
    const TextStyle bodyStyle = TextStyle::label(bodyFont);
    StyledText out(table);

    if (body.startsWith(QLatin1Char('#'))) {
        // Longer marks are tested first, because "###" also starts with "##". Example at size 13:
        // "###" gives 14, "##" gives 16, "#" gives 18, and "####" also gives 14.
        const int headingSize = body.startsWith(QLatin1String("###"))  ? size + 1
                                : body.startsWith(QLatin1String("##")) ? size + 3
                                                                       : size + 5;
        const QFont heading = TranslateFormatting::semiboldFont(headingSize);
        // The indentation takes the heading font but not the full label style.
        out.append(indentation, TextStyle::fontOnly(heading));
        QString title = body;
        // Heading marks are stripped before the inline rules, so they never reach the output.
        title.remove(regex(headingMarks));
        out.append(inlineRules(table, title, heading, headingSize));
        return out;
    }
    if (body.startsWith(QLatin1String("- ")) || body.startsWith(QLatin1String("* ")) ||
        body.startsWith(QStringLiteral("\u2022 "))) {
        // Dash, star and bullet markers all come out as a bullet followed by a space.
        out.append(indentation + QStringLiteral("\u2022 "), bodyStyle);
        out.append(inlineRules(table, body.mid(2), bodyFont, size));
        return out;
    }
    if (const QRegularExpressionMatch marker = regex(numberMarker).match(body); marker.hasMatch()) {
        // A numbered marker is kept as typed, for example "3) ", together with the indentation.
        out.append(indentation + marker.captured(0), bodyStyle);
        out.append(inlineRules(table, body.mid(marker.capturedLength(0)), bodyFont, size));
        return out;
    }
    // A plain line passes through whole, indentation included, with the body font.
    out.append(inlineRules(table, line, bodyFont, size));
    return out;
}

// Foundation's white space: the space separators and the tab, not line breaks.
bool opensFence(const QString &line)
{
    qsizetype i = 0;
    // Leading spaces and tabs are skipped, so an indented fence still toggles code mode.
    while (i < line.size() &&
           (line.at(i) == u'\t' || line.at(i).category() == QChar::Separator_Space))
        ++i;
    return QStringView(line).mid(i).startsWith(u"```");
}

} // namespace

TextStyle FormattedText::styleAt(qsizetype offset) const
{
    // A linear scan over the runs. Offsets inside no run, such as newlines or unstyled units, get
    // a default TextStyle.
    for (const TextRun &run : runs) {
        if (offset >= run.start && offset < run.start + run.length)
            return run.style;
    }
    return {};
}

QFont TranslateFormatting::bodyFont(int size)
{
    return designFont::system(size);
}

QFont TranslateFormatting::semiboldFont(int size)
{
    return designFont::system(size, QFont::DemiBold);
}

QFont TranslateFormatting::monospacedFont(int size)
{
    QFont font = designFont::system(size);
    // The family is set explicitly, and the style hint lets Qt pick another monospace font when
    // that family is absent.
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

FormattedText TranslateFormatting::attributedString(const QString &markdown, int fontSize)
{
    QString source = markdown;
    // Only CRLF pairs are folded, so a lone carriage return stays in the line.
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = source.split(QLatin1Char('\n'));

    std::vector<TextStyle> table;
    StyledText out(table);
    const TextStyle codeStyle = TextStyle::label(monospacedFont(fontSize - 1));
    bool inCode = false;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        // Newlines carry no style and so never appear in a run.
        if (index > 0)
            out.append(QStringLiteral("\n"), std::nullopt);
        // The fence line itself adds no text, only its separating newline. A fence that is never
        // closed makes every later line code.
        if (opensFence(line)) {
            inCode = !inCode;
        } else if (inCode) {
            out.append(line, codeStyle);
        } else {
            out.append(attributedLine(table, line, fontSize));
        }
    }
    return out.finish();
}

QString TranslateFormatting::plainText(const QString &markdown)
{
    // Runs the full rendering and keeps only its text, so the markers are stripped exactly as they
    // are for display.
    return attributedString(markdown).text;
}

} // namespace vintrel
