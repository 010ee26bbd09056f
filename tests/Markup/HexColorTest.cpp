#include "Markup/HexColor.h"

#include <gtest/gtest.h>

using namespace vintrel;

TEST(HexColor, ReadsSixDigitsWhateverSurroundsThem)
{
    const QColor expected = QColor::fromRgb(254, 0, 0);
    for (const char *text : {"#FE0000", "fe0000", "  #FE0000\n", "##FE0000"}) {
        const QColor color = colorFromPeltoHex(QString::fromLatin1(text));
        EXPECT_EQ(color, expected) << text;
        EXPECT_EQ(color.alpha(), 255) << text;
    }
}

TEST(HexColor, MalformedTextGivesOpaqueRed)
{
    const QColor red = QColor::fromRgb(255, 0, 0);
    // A letter beyond the Basic Multilingual Plane is a letter too, so it is not trimmed away.
    for (const char *text : {"#FE000", "#FE00000", "#FE000080", "", "#FG0000", "#FE 0000", "#",
                             "0x00FF", "#FE0000\U0001D400", "\U0001D400FE0000"}) {
        EXPECT_EQ(colorFromPeltoHex(QString::fromUtf8(text)), red) << text;
    }
}

TEST(HexColor, WritesUpperCaseTruncatedComponents)
{
    EXPECT_EQ(peltoHex(QColor::fromRgbF(0.5f, 0.999f, 0.0f)), "#7FFE00");
    EXPECT_EQ(peltoHex(QColor::fromRgb(0x2E, 0x29, 0x38)), "#2E2938");
    // Alpha is dropped; other colour models are converted to RGB first.
    EXPECT_EQ(peltoHex(QColor::fromRgb(255, 255, 255, 10)), "#FFFFFF");
    EXPECT_EQ(peltoHex(QColor::fromHsv(0, 255, 255)), "#FF0000");
}

TEST(HexColor, EveryByteSurvivesARoundTrip)
{
    for (int v = 0; v < 256; ++v) {
        const QColor color = QColor::fromRgb(v, 255 - v, v / 2);
        EXPECT_EQ(colorFromPeltoHex(peltoHex(color)), color) << v;
    }
    EXPECT_EQ(peltoHex(peltoInk()), "#FE0000");
}
