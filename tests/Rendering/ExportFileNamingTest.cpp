/*
 * Checks how ExportService names exported files. The timestamp has a fixed date-and-time form.
 * fileBaseName turns a suggested title into a base name of at most 80 characters that fits the
 * file system, and falls back to Vintrel- plus a timestamp when nothing usable is left. uniqueURL
 * picks the first free name in a folder by adding -2, -3 and so on, and creates that file, so
 * later calls never hand out the same path.
 */
#include "Rendering/ExportService.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {
// Matches Vintrel- followed by the timestamp form the next test pins, and nothing else.
bool isFallback(const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^Vintrel-\\d{4}-\\d{2}-\\d{2} at \\d{2}\\.\\d{2}\\.\\d{2}$"));
    return pattern.match(name).hasMatch();
}
} // namespace

TEST(ExportFileNaming, TimestampHasTheFixedForm)
{
    const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} at \\d{2}\\.\\d{2}\\.\\d{2}$"));
    EXPECT_TRUE(form.match(ExportService::timestamp()).hasMatch())
        << ExportService::timestamp().toStdString();
}

TEST(ExportFileNaming, BaseNameTable)
{
    const QString hundred(100, QLatin1Char('a'));
    const QString accented = QStringLiteral("e\u0301");          // one character, two scalars
    const QString wave = QStringLiteral("\U0001F44B\U0001F3FD"); // emoji with a skin tone
    const QString coder = QStringLiteral("\U0001F469\u200D\U0001F4BB"); // joined by a ZWJ
    struct Case {
        std::optional<QString> suggestion;
        std::optional<QString> expected; // none: the fallback
    };
    // The table pins these rules: path separators, reserved punctuation, control characters,
    // direction overrides and joiners become spaces; runs of them collapse to one space; leading
    // and trailing spaces and dots are dropped; a no-break space and an emoji with its skin tone
    // survive; input with nothing left falls back.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral(" \t\n "), std::nullopt},
        {QStringLiteral("???"), std::nullopt},
        {QStringLiteral("Build 4/12: Notes"), QStringLiteral("Build 4 12 Notes")},
        {QStringLiteral("a\\b|c*d\"e<f>g%h"), QStringLiteral("a b c d e f g h")},
        {QStringLiteral("two\n\nlines"), QStringLiteral("two lines")},
        {QStringLiteral(" ..notes.. "), QStringLiteral("notes")},
        {QStringLiteral("tab\there\x01"
                        "bell\u202Eflip"),
         QStringLiteral("tab here bell flip")},
        {QStringLiteral("no\u00A0break"), QStringLiteral("no\u00A0break")},
        {QStringLiteral("Party ") + wave + QStringLiteral(" time"),
         QStringLiteral("Party ") + wave + QStringLiteral(" time")},
        // The joiner is a format character like any other.
        {QStringLiteral("Party ") + coder + QStringLiteral(" time"),
         QStringLiteral("Party \U0001F469 \U0001F4BB time")},
        {hundred, QString(80, QLatin1Char('a'))},
        {QString(79, QLatin1Char('b')) + QStringLiteral(" tail"), QString(79, QLatin1Char('b'))},
        {QString(79, QLatin1Char('c')) + QStringLiteral(".tail"),
         QString(79, QLatin1Char('c')) + QLatin1Char('.')},
        {accented.repeated(100), accented.repeated(80)},
    };
    // Cutting counts characters, not code units. 100 a's keep 80. 79 b's plus " tail" lose the
    // partial word and the space, leaving 79. 79 c's plus ".tail" keep the dot as the 80th
    // character. 100 accented e's keep 80 whole ones.
    for (const Case &c : cases) {
        const QString name = ExportService::fileBaseName(c.suggestion);
        const std::string shown = c.suggestion.value_or(QStringLiteral("<none>")).toStdString();
        // A case with no expected name is checked against the fallback pattern, because its
        // timestamp follows the clock.
        if (!c.expected)
            EXPECT_TRUE(isFallback(name)) << shown << " gave " << name.toStdString();
        else
            EXPECT_EQ(name.toStdString(), c.expected->toStdString()) << shown;
    }
}

TEST(ExportFileNaming, LongMultiByteTitlesFitTheFileSystem)
{
    // 80 emoji with skin tones are 80 characters but far more than 255 bytes.
    const QString family = QStringLiteral("\U0001F44B\U0001F3FD");
    // Each wave with its tone is 4 UTF-16 units and 8 UTF-8 bytes, so even after the 80-character
    // cut the name would be 640 bytes; the byte cap must cut it further.
    const QString name = ExportService::fileBaseName(family.repeated(90));
    // The 5 spare bytes leave room for a dot and a four-letter extension such as heic.
    EXPECT_LE(name.toUtf8().size() + 5, ExportService::maxFileNameBytes);
    EXPECT_TRUE(name.startsWith(family));
    // Each repeat is 4 UTF-16 units, so a length not divisible by 4 would mean a cut inside a
    // surrogate pair.
    EXPECT_EQ(name.size() % family.size(), 0) << "a character was split";

    QTemporaryDir dir;
    // uniqueURL creates the file it picks, which is why the file exists afterwards.
    const auto path = ExportService::uniqueURL(dir.path(), name, QStringLiteral("heic"));
    ASSERT_TRUE(path) << path.error().message().toStdString();
    EXPECT_TRUE(QFile::exists(*path));
}

TEST(ExportFileNaming, UniqueNamesAreReservedInTurn)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const auto first =
        ExportService::uniqueURL(folder, QStringLiteral("Shot"), QStringLiteral("png"));
    ASSERT_TRUE(first);
    EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("Shot.png"));
    // The first name is now taken by the reservation itself.
    const auto second =
        ExportService::uniqueURL(folder, QStringLiteral("Shot"), QStringLiteral("png"));
    ASSERT_TRUE(second);
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("Shot-2.png"));
    // A folder or a dangling link under a name counts as taken too.
    QDir(folder).mkdir(QStringLiteral("Shot-3.png"));
    // The link points nowhere, so only a check that does not follow links sees this name as taken.
    QFile::link(QStringLiteral("/nonexistent/target"),
                QDir(folder).filePath(QStringLiteral("Shot-4.png")));
    const auto fifth =
        ExportService::uniqueURL(folder, QStringLiteral("Shot"), QStringLiteral("png"));
    ASSERT_TRUE(fifth);
    EXPECT_EQ(QFileInfo(*fifth).fileName(), QStringLiteral("Shot-5.png"));
    // Reserving names past the link must not create its target.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent/target")));
    // Other extensions are separate names.
    EXPECT_EQ(
        QFileInfo(*ExportService::uniqueURL(folder, QStringLiteral("Shot"), QStringLiteral("jpg")))
            .fileName(),
        QStringLiteral("Shot.jpg"));
}
