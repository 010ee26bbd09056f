/*
 * Tests for the ink palette: its eight preset swatches, the hex readout that follows the pointer,
 * and the custom colour picker. The fixture gives the palette a getter and a setter over its own
 * ink, plus a handler that records every colour it receives. Unless ignore is set, the handler
 * also stores the colour and calls inkChanged. A test therefore sees both what was reported and
 * what the palette shows afterwards.
 */
#include "Editor/InkPaletteView.h"
#include "Markup/HexColor.h"
#include "support/WidgetInput.h"

#include <QColorDialog>
#include <gtest/gtest.h>

namespace vintrel::testing {
namespace {

// A palette over a colour the test keeps, with a handler that stores what it is given unless
// told to ignore it, and records every call.
class InkPalette : public ::testing::Test {
protected:
    // The members the lambdas read are declared before palette, so they are built before the
    // palette's constructor can call any of them.
    InkPalette()
        : palette({[this] { return ink; }, [this](const QColor &c) { ink = c; }},
                  [this](const QColor &c) {
                      calls.push_back(peltoHex(c));
                      if (!ignore) {
                          ink = c;
                          palette.inkChanged();
                      }
                  })
    {
        palette.show();
    }

    QColor ink = colorFromPeltoHex("#FE0000");
    bool ignore = false;
    std::vector<QString> calls;
    InkPaletteView palette;
};

TEST_F(InkPalette, APresetReachesTheHandlerAndAgainOnceStored)
{
    EXPECT_TRUE(calls.empty()) << "opening reports nothing";
    const auto &swatches = palette.swatches();
    ASSERT_EQ(swatches.size(), 8u);
    EXPECT_TRUE(swatches[0]->isSelected());

    swatches[0]->click();
    EXPECT_EQ(calls, std::vector<QString>{"#FE0000"}) << "the ink already";

    calls.clear();
    // A new preset is reported twice: once by the click, and once more after the handler stores it
    // and calls inkChanged.
    swatches[2]->click();
    EXPECT_EQ(calls, (std::vector<QString>{"#FFD60A", "#FFD60A"}));
    EXPECT_TRUE(swatches[2]->isSelected());
    EXPECT_FALSE(swatches[0]->isSelected());

    calls.clear();
    // With ignore set, the colour is recorded but neither stored nor announced, so the selection
    // and readout stay on the earlier preset.
    ignore = true;
    swatches[3]->click();
    EXPECT_EQ(calls, std::vector<QString>{"#FF375F"});
    EXPECT_TRUE(swatches[2]->isSelected()) << "a handler that ignores it changes nothing";
    EXPECT_EQ(palette.readout(), "#FFD60A");
}

TEST_F(InkPalette, TheReadoutFollowsThePointerAndTheDarkSwatchHasNoShadow)
{
    const auto &swatches = palette.swatches();
    sendEnter(swatches[5], QPointF(5, 5));
    EXPECT_EQ(palette.readout(), "#64D2FF");
    // Leaving the swatch returns the readout to the stored ink.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(swatches[5], &leave);
    EXPECT_EQ(palette.readout(), "#FE0000");
    for (InkSwatchButton *swatch : swatches) {
        SCOPED_TRACE(peltoHex(swatch->color()).toStdString());
        EXPECT_EQ(swatch->toolTip(), peltoHex(swatch->color()));
        EXPECT_EQ(swatch->shadowOpacity(), peltoHex(swatch->color()) == "#1C1C1E" ? 0 : 0.08);
    }
    EXPECT_EQ(palette.width(), InkPaletteView::paletteWidth);
}

TEST_F(InkPalette, TheCustomPickerWritesTheInkLiveWithoutOpacity)
{
    palette.openCustomPicker();
    QColorDialog *picker = palette.customPicker();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->testOption(QColorDialog::ShowAlphaChannel));
    // Setting the picker's colour writes the ink at once, while the picker is still open and not
    // yet accepted.
    picker->setCurrentColor(QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(peltoHex(ink), "#112233");
    EXPECT_EQ(calls, std::vector<QString>{"#112233"}) << "once, through the observer";
    // A colour that matches no preset leaves every swatch unselected.
    for (InkSwatchButton *swatch : palette.swatches())
        EXPECT_FALSE(swatch->isSelected());
    picker->close();
}

} // namespace
} // namespace vintrel::testing
