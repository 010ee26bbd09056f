/*
 * Checks the text helpers: grapheme counting and prefixing treat each user-perceived cluster as
 * one unit however many code points it has, and UUID text is upper case without braces and differs
 * between fresh identifiers.
 */
#include "Foundation/TextUnits.h"

#include <gtest/gtest.h>

using namespace vintrel::text;

TEST(TextUnits, GraphemesCountAndCutWholeClusters)
{
    const QString family = QStringLiteral("👨‍👩‍👧"); // one cluster, several code points
    const QString accented = QStringLiteral("e\u0301");          // e + combining acute
    struct Case {
        QString text;
        qsizetype count;
    } cases[] = {{QString(), 0},
                 {QStringLiteral("abc"), 3},
                 {family, 1},
                 {accented + QStringLiteral("x"), 2},
                 {QStringLiteral("🇫🇮🇸🇪"), 2}};
    // The last case is four regional indicator code points, which pair into 2 clusters; the
    // accented case counts 2 because the combining acute joins the e before it.
    for (const Case &c : cases)
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text.toStdString();

    EXPECT_EQ(graphemePrefix(family + QStringLiteral("ab"), 1), family);
    EXPECT_EQ(graphemePrefix(accented + QStringLiteral("x"), 1), accented);
    // A count past the end returns the whole text, and a count of zero returns an empty string.
    EXPECT_EQ(graphemePrefix(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    EXPECT_EQ(graphemePrefix(QStringLiteral("ab"), 0), QString());
}

TEST(TextUnits, UuidTextIsUpperCaseWithoutBraces)
{
    const QUuid id(QStringLiteral("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"));
    EXPECT_EQ(uuidText(id), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    EXPECT_NE(uuidText(newUuid()), uuidText(newUuid()));
}
