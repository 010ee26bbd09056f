/*
 * Checks that TranslateFormatting turns markdown-like text into plain text and into styled runs
 * that agree with each other. A table of inputs pins down the line rules (headings, bullets,
 * numbered items, fences) and the inline rules (bold, italic, code, underline, links). Further
 * cases check that CRLF input gives the same runs as LF, which font each heading level, bullet and
 * code line gets, which inline rule's font wins on a shared span, the forty-span limit each rule
 * has per line, and that link targets are kept as URLs while labels stay literal text.
 */
#include "Intelligence/Translation/TranslateFormatting.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

using Colour = TextStyle::Colour;

// The size-14 body font is also what attributedString uses when no size is passed, so tests that
// omit the size compare against it.
const QFont body = TranslateFormatting::bodyFont(14);

// Expected font for a *x* span, and for ***x***, where the italic rule runs after bold and
// replaces the semibold font.
QFont italicBody()
{
    QFont font = body;
    font.setItalic(true);
    return font;
}

TEST(TranslateFormatting, PlainTextIsWhatTheRenderingShows)
{
    // One row per input: the markdown and the exact text that both plainText and attributedString
    // must produce from it.
    struct Case {
        const char *name;
        QString markdown;
        QString plain;
    };
    // Worked cases: "####### Seven" loses six hashes and keeps "# Seven"; "-e" with no space is
    // not a bullet; "5 * 3 * 2" pairs the spaced asterisks as italic markers and leaves two spaces
    // each; a fence line becomes an empty line while the lines inside keep their markup verbatim.
    const std::vector<Case> cases{
        {"empty", "", ""},
        {"windows line ends", "a\r\nb\r\n", "a\nb\n"},
        {"lone carriage return stays", "a\rb", "a\rb"},
        {"headings lose their hashes", "# One\n  ## Two\n###Three\n####### Seven",
         "One\n  Two\nThree\n# Seven"},
        {"bullets", "- a\n* b\n\u2022 c\n\t- d\n-e",
         "\u2022 a\n\u2022 b\n\u2022 c\n\t\u2022 d\n-e"},
        {"numbers keep their marker", "1.  first\n2) second\n3.third",
         "1.  first\n2) second\n3.third"},
        {"plain lines keep their indentation", "  \tindented", "  \tindented"},
        {"inline markup", "**bold** *italic* `code` <u>under</u>", "bold italic code under"},
        {"spaced asterisks are italic markers", "5 * 3 * 2", "5  3  2"},
        {"links keep their label", "see [the docs](https://example.com/a) now", "see the docs now"},
        {"a bad link stops the rest of its line",
         "[a](https://a.test) [b](not a url) [c](https://c.test)\n[d](https://d.test)",
         "a [b](not a url) [c](https://c.test)\nd"},
        {"fences leave empty lines and keep markup", "before\n```js\n**x** # y\n```\nafter",
         "before\n\n**x** # y\n\nafter"},
        {"a fence on the first line leaves nothing", "```\ncode\n```", "\ncode\n"},
        {"an open fence makes the rest code", "```\n- a\n# b", "\n- a\n# b"},
        {"an indented fence counts", " \t```\n*a*\n```", "\n*a*\n"},
    };
    // Each row is checked against both functions, so the plain text and the rendered text cannot
    // drift apart.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TranslateFormatting::plainText(c.markdown), c.plain);
        EXPECT_EQ(TranslateFormatting::attributedString(c.markdown).text, c.plain);
    }
}

TEST(TranslateFormatting, WindowsLineEndsRenderLikeLineFeeds)
{
    // The input touches a heading, a bullet, bold, a link and a fence, so every rule sees the CRLF
    // form.
    const QString text = QStringLiteral("# Title\n- **a** and [b](https://b.test)\n```\nx\n```\n");
    QString windows = text;
    // Comparing runs rather than text also proves every style starts at the same offset once each
    // CR is dropped.
    windows.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    EXPECT_EQ(TranslateFormatting::attributedString(windows).runs,
              TranslateFormatting::attributedString(text).runs);
}

TEST(TranslateFormatting, HeadingsBulletsAndCodeTakeTheirFonts)
{
    // With body size 14, heading levels 1, 2 and 6 get semibold 19, 17 and 15, and code gets
    // monospaced 13.
    const FormattedText out =
        TranslateFormatting::attributedString("# A\n## B\n###### C\n  - d\n```\ne\n```\n2. f", 14);
    // "A\nB\nC\n  • d\n\ne\n\n2. f"
    EXPECT_EQ(out.styleAt(0).font, TranslateFormatting::semiboldFont(19));
    EXPECT_EQ(out.styleAt(2).font, TranslateFormatting::semiboldFont(17));
    EXPECT_EQ(out.styleAt(4).font, TranslateFormatting::semiboldFont(15));
    // Offset 1 is the line feed after "A"; a default style there shows the heading font stops at
    // the end of its line.
    EXPECT_EQ(out.styleAt(1), TextStyle{}); // the line feed carries nothing
    // The two spaces before the bullet carry the same label style as the bullet, so bullet
    // indentation is styled like its text.
    const qsizetype bullet = out.text.indexOf(QStringLiteral("\u2022"));
    EXPECT_EQ(out.styleAt(bullet - 2), (TextStyle::label(body)));
    EXPECT_EQ(out.styleAt(bullet), (TextStyle::label(body)));
    // The first 'e' in the output is the code line's, because no earlier line contains one.
    const qsizetype code = out.text.indexOf(QLatin1Char('e'));
    EXPECT_EQ(out.styleAt(code), (TextStyle::label(TranslateFormatting::monospacedFont(13))));
    EXPECT_EQ(out.styleAt(out.text.indexOf(QLatin1Char('f'))), (TextStyle::label(body)));

    // A heading's indentation carries its font and nothing else.
    const FormattedText indented = TranslateFormatting::attributedString("  # T");
    EXPECT_EQ(indented.text, QStringLiteral("  T"));
    // The heading's two leading spaces get only its font, while the heading text at offset 2 gets
    // the full label style.
    EXPECT_EQ(indented.styleAt(0), TextStyle::fontOnly(TranslateFormatting::semiboldFont(19)));
    EXPECT_EQ(indented.styleAt(2), (TextStyle::label(TranslateFormatting::semiboldFont(19))));
}

TEST(TranslateFormatting, InlineRulesStyleTheirSpansAndTheLaterFontWins)
{
    const FormattedText out = TranslateFormatting::attributedString(
        "**b** *i* `c` <u>u</u> [l](https://l.test/x) ***bi*** `**k**`");
    // "b i c u l bi k"
    const QString &t = out.text;
    EXPECT_EQ(t, QStringLiteral("b i c u l bi k"));
    // In "b i c u l bi k" the characters b, i, c, u and l sit at offsets 0, 2, 4, 6 and 8, which
    // the indexOf calls find.
    EXPECT_EQ(out.styleAt(t.indexOf('b')).font, TranslateFormatting::semiboldFont(14));
    EXPECT_EQ(out.styleAt(t.indexOf('i')).font, italicBody());
    EXPECT_EQ(out.styleAt(t.indexOf('c')).font, TranslateFormatting::monospacedFont(13));
    EXPECT_TRUE(out.styleAt(t.indexOf('u')).underline);
    const TextStyle link = out.styleAt(t.indexOf('l'));
    EXPECT_EQ(link.link, QUrl(QStringLiteral("https://l.test/x")));
    EXPECT_EQ(link.colour, Colour::link);
    EXPECT_TRUE(link.underline);
    EXPECT_EQ(link.font, body);
    // Bold then italic on one span ends italic at the base weight.
    EXPECT_EQ(out.styleAt(t.indexOf(QStringLiteral("bi"))).font, italicBody());
    // Bold ran before code, which then took the span's font.
    EXPECT_EQ(out.styleAt(t.lastIndexOf('k')).font, TranslateFormatting::monospacedFont(13));
}

TEST(TranslateFormatting, TheFortyFirstSpanOfARuleKeepsItsMarkup)
{
    QStringList spans;
    // Forty-one bold spans, w0 to w40, on one line separated by spaces.
    for (int i = 0; i < 41; ++i)
        spans.append(QStringLiteral("**w%1**").arg(i));
    const FormattedText out = TranslateFormatting::attributedString(spans.join(' '));
    // The first forty spans lose their markers and become semibold; the forty-first is left as
    // literal "**w40**".
    EXPECT_TRUE(out.text.endsWith(QStringLiteral("w39 **w40**")));
    EXPECT_EQ(out.styleAt(out.text.indexOf(QStringLiteral("w39"))).font,
              TranslateFormatting::semiboldFont(14));
    // Each line has its own budget.
    EXPECT_EQ(TranslateFormatting::plainText(spans.join(' ') + "\n**x**").right(2),
              QStringLiteral("\nx"));
}

TEST(TranslateFormatting, LinksOfAnySchemeAreKeptAsDataNeverAsMarkup)
{
    const FormattedText out = TranslateFormatting::attributedString(
        "[run](javascript:alert(1) [<b>x</b>](https://x.test)");
    // The first target stops at its first ")": "javascript:alert(1" is a URL like any other;
    // whoever shows it decides not to follow it.
    EXPECT_EQ(out.text, QStringLiteral("run <b>x</b>"));
    EXPECT_EQ(out.styleAt(0).link, QUrl(QStringLiteral("javascript:alert(1")));
    // The label "<b>x</b>" comes through as literal characters, and the URL is kept as the span's
    // link.
    EXPECT_EQ(out.styleAt(out.text.indexOf('<')).link, QUrl(QStringLiteral("https://x.test")));
}

} // namespace
