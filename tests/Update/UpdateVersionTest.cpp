/*
 * Checks updateversion::compare against a table of version pairs and the sign each should give.
 * Pieces compare as numbers, so 1.10 is above 1.9 and 007 equals 7, however long the digits run.
 * Empty pieces and missing trailing zeros make no difference. A piece with a suffix ranks below
 * the same piece without one.
 */
#include "Update/UpdateVersion.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vintrel;

TEST(UpdateVersionTest, ComparesPieceByPieceWithSuffixesBelowTheirRelease)
{
    const struct {
        const char *a;
        const char *b;
        int expected;
    } cases[] = {
        {"1.4", "1.4.0", 0},
        {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},
        {"2.0", "2.0", 0},
        {"2.0-beta", "2.0", -1}, // a pre-release is not the release
        {"2.0", "2.0-beta", 1},
        {"2.0-beta", "2.0-rc", -1},
        {"2.0-beta", "1.9", 1},
        {"1..2", "1.2", 0},
        {".1.2.", "1.2", 0},
        {"1.2b.3", "1.2.3", -1},
        {"2.beta", "2", -1},
        {"007", "7", 0},
        {"-1", "0", -1},
        {"", "0.0", 0},
        {"1.0.0", "", 1},
        {"123456789012345678901234567890", "123456789012345678901234567889", 1},
        {"99999999999999999999", "1", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(updateversion::compare(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign, so every row also checks that the order is
        // antisymmetric; for the equal rows, -0 is 0.
        EXPECT_EQ(updateversion::compare(c.b, c.a), -c.expected);
    }
}
