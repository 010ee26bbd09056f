/*
 * Exercises the two parsers that turn raw model output into response records. The metadata parser
 * looks for exactly one JSON object, whether bare, fenced or wrapped in prose, and trims and
 * shortens its title and summary. When no single usable object is found it returns empty fields.
 * The translate parser accepts JSON, fenced text or plain text. Both copy the given ID into the
 * response whatever the output holds.
 */
#include "AIContract/PeltoAIMetadataParser.h"
#include "AIContract/PeltoAITranslateParser.h"

#include <gtest/gtest.h>

using namespace vintrel;

TEST(PeltoAIMetadataParser, ReadsTheObjectHoweverItIsWrapped)
{
    const QString bare = R"({"title":"  Invoice 42 ","summary":" A bill. "})";
    // A title that is not a string blanks both fields. Two objects in a row, a lone fence, braces
    // in the wrong order and a top-level array all count as no object, while a null or missing
    // title still leaves the summary.
    const struct {
        QString output, title, summary;
    } cases[] = {
        {bare, "Invoice 42", "A bill."},
        {"```json\n" + bare + "\n```", "Invoice 42", "A bill."},
        {"Here you go:\n" + bare + "\nHope that helps.", "Invoice 42", "A bill."},
        {R"({"title":null,"summary":"Only a summary"})", "", "Only a summary"},
        {R"({"summary":"No title key","other":[1,2]})", "", "No title key"},
        {R"({"title":7,"summary":"s"})", "", ""},
        {R"({"title":"a","summary":"b"} {"title":"c","summary":"d"})", "", ""},
        {"```", "", ""},
        {"no json at all", "", ""},
        {"} backwards {", "", ""},
        {R"(["title","summary"])", "", ""},
        // A CR LF pair is one character and no line feed: the opening fence line stays, and
        // the object is found inside what is left.
        {"```json\r\n" + bare + "\r\n```\r\n", "Invoice 42", "A bill."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.output));
        const PeltoAIGenerateResponse response = PeltoAIMetadataParser::parse(c.output, "CID");
        // The ID is copied even when nothing could be read.
        EXPECT_EQ(response.captureID, "CID");
        EXPECT_EQ(response.title, c.title);
        EXPECT_EQ(response.summary, c.summary);
    }
}

TEST(PeltoAIMetadataParser, LongTitlesAndSummariesEndInAnEllipsis)
{
    const QString ellipsis = QString(QChar(0x2026));
    const auto title = [](const QString &value) {
        const QString output = QStringLiteral(R"({"title":"%1","summary":""})").arg(value);
        return PeltoAIMetadataParser::parse(output, "C").title;
    };
    // Eighty characters pass unchanged. Past that, 77 characters are kept, trailing whitespace is
    // trimmed and the ellipsis is added, so 81 characters become 78.
    EXPECT_EQ(title(QString(80, u't')), QString(80, u't'));
    EXPECT_EQ(title(QString(81, u't')), QString(77, u't') + ellipsis);
    // 76 t, a space and 10 u make 87 characters. The first 77 end in the space, which is trimmed,
    // leaving 76 t plus the ellipsis.
    EXPECT_EQ(title(QString(76, u't') + " " + QString(10, u'u')), QString(76, u't') + ellipsis);
    // Counted in characters a reader sees, so no emoji is cut in half.
    const QString family = QString::fromUtf8("👩‍👩‍👧");
    // The family emoji joins several code points but counts as one character, so 77 whole ones are
    // kept.
    EXPECT_EQ(title(family.repeated(81)), family.repeated(77) + ellipsis);

    // 140 + 3 + 138 = 281 characters. The first 277 are 140 s, three spaces and 134 s, with no
    // trailing space to trim.
    const QString summary = QString(140, u's') + "   " + QString(138, u's');
    const QString output = QStringLiteral(R"({"title":"","summary":"%1"})").arg(summary);
    EXPECT_EQ(PeltoAIMetadataParser::parse(output, "C").summary,
              QString(140, u's') + "   " + QString(134, u's') + ellipsis);
    // The first 277 characters end in the single space, which is trimmed, leaving 276 s.
    const QString spaced = QString(276, u's') + " " + QString(4, u's');
    EXPECT_EQ(PeltoAIMetadataParser::parse(QStringLiteral(R"({"summary":"%1"})").arg(spaced), "C")
                  .summary,
              QString(276, u's') + ellipsis);
}

TEST(PeltoAITranslateParser, ReadsJsonFencedJsonOrPlainText)
{
    // Fences are stripped with or without a language tag. Braces that hold no object and
    // surrounding quotes stay as plain text, and inner line breaks and indentation are kept.
    // Broken or keyless JSON, a null, a number or a blank value give an empty translation.
    const struct {
        QString output, translated;
    } cases[] = {
        {R"({"translated":"  Hola  "})", "Hola"},
        {"```json\n{\"translated\":\"Hola\"}\n```", "Hola"},
        {"```\nHola, mundo\n```", "Hola, mundo"},
        {"Sure! {\"translated\":\"Hola\"} done", "Hola"},
        {"Use {name} here  ", "Use {name} here"},
        {"\"Hola\"", "\"Hola\""},
        {"line one\n  line two", "line one\n  line two"},
        {R"({"translated":"Hola)", ""},
        {R"({"other":"x"})", ""},
        {R"({"translated":null})", ""},
        {R"({"translated":"   "})", ""},
        {R"({"translated":5})", ""},
        {"   ", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.output));
        const PeltoAITranslateResponse response = PeltoAITranslateParser::parse(c.output, "RID");
        EXPECT_EQ(response.requestID, "RID");
        EXPECT_EQ(response.translated, c.translated);
    }
}
