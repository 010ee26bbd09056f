/*
 * Checks the text the self-test report prints and the picture its fixture draws. The report cases
 * pin the JSON layout, the ok flag and counts, and the start time in UTC. The fixture cases read
 * pixels back from the standard picture and from one made with given colours and size.
 */
#include "Selftest/SelftestReport.h"
#include "Selftest/SelftestFixture.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

QDateTime at(const char *text)
{
    // Milliseconds are parsed, so the cases can show they are dropped rather than rounded.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

TEST(SelftestReportTest, PrintsSortedKeysWithSpacedColonsAndLeavesOutEmptyDetails)
{
    const SelftestReport report(
        {{QStringLiteral("fixture-loaded"), true, {}},
         {QStringLiteral("export-size"), false, QStringLiteral("496x396")},
         {QStringLiteral("quote\"and\\slash/"), true, QStringLiteral("87ms")}},
        at("2026-03-01T09:05:07.900Z"), 412);

    // Keys come out sorted, with " : " between key and value. The first case's empty detail is
    // left out, and the quote and backslash are escaped while the slash is not. The start time
    // loses its 900 ms, and 3 checks with 1 failure make ok false.
    EXPECT_EQ(report.json().toStdString(), R"({
  "at" : "2026-03-01T09:05:07Z",
  "cases" : [
    {
      "name" : "fixture-loaded",
      "ok" : true
    },
    {
      "detail" : "496x396",
      "name" : "export-size",
      "ok" : false
    },
    {
      "detail" : "87ms",
      "name" : "quote\"and\\slash/",
      "ok" : true
    }
  ],
  "checks" : 3,
  "failures" : 1,
  "ms" : 412,
  "ok" : false
})");
}

TEST(SelftestReportTest, IsOkExactlyWhenNoCaseFailed)
{
    const QDateTime start = at("2026-03-01T09:05:07Z");
    EXPECT_TRUE(SelftestReport({{QStringLiteral("a"), true, {}}}, start, 0).ok());
    const SelftestReport twoFailures({{QStringLiteral("a"), false, {}},
                                      {QStringLiteral("b"), true, {}},
                                      {QStringLiteral("c"), false, {}}},
                                     start, 0);
    EXPECT_FALSE(twoFailures.ok());
    EXPECT_EQ(twoFailures.failures(), 2);
    EXPECT_EQ(twoFailures.checks(), 3);
}

TEST(SelftestReportTest, StartTimeIsPrintedInUtcToWholeSeconds)
{
    // Helsinki is three hours ahead of UTC on summer time, so 12:30:59.999 prints as 09:30:59Z:
    // the 999 ms are cut off, not rounded up to the next second.
    const QDateTime helsinki(QDate(2026, 7, 1), QTime(12, 30, 59, 999),
                             QTimeZone(QByteArrayLiteral("Europe/Helsinki")));
    EXPECT_EQ(SelftestReport::iso(helsinki), QStringLiteral("2026-07-01T09:30:59Z"));
}

TEST(SelftestFixtureTest, HoldsTheFillWithARedSquareAtTheTopLeft)
{
    const Image fixture = selftestFixture::standard();
    ASSERT_FALSE(fixture.isNull());
    EXPECT_EQ(fixture.size(), (Size{400, 300}));
    EXPECT_EQ(fixture.pixelWidth(), 400);
    EXPECT_EQ(fixture.pixelHeight(), 300);

    struct Case {
        int x;
        int y; // rows from the top
        QRgb expected;
    };
    // The square covers x and y from 0 to 15; one step right of it or below it, at x 16 or y 16,
    // the fill begins.
    const Case cases[] = {{8, 7, 0xFFFF0000},    {0, 0, 0xFFFF0000},  {15, 15, 0xFFFF0000},
                          {16, 0, 0xFF1A1F2E},   {0, 16, 0xFF1A1F2E}, {300, 200, 0xFF1A1F2E},
                          {399, 299, 0xFF1A1F2E}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(fixture.bitmap().pixel(c.x, c.y), c.expected);
    }
}

TEST(SelftestFixtureTest, RoundsComponentsToTheNearestByteAndRefusesAnEmptySize)
{
    const Image rounded = selftestFixture::make(20, 20, QColor::fromRgbF(0.5f, 0.001f, 1.0f),
                                                QColor::fromHsvF(0.0f, 1.0f, 1.0f));
    // The first colour is the fill and the second is the square. 0.5 of 255 is 127.5, which rounds
    // up to 0x80, and 0.001 of 255 is 0.255, which rounds to 0.
    EXPECT_EQ(rounded.bitmap().pixel(19, 19), 0xFF8000FFu);
    EXPECT_EQ(rounded.bitmap().pixel(0, 0), 0xFFFF0000u);
    // A zero width gives a null image.
    EXPECT_TRUE(selftestFixture::make(0, 10, Qt::black, Qt::red).isNull());
}

} // namespace
