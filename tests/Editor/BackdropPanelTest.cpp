// The backdrop panel's edits of the frame style: the one update road, the slider bindings,
// hex text, corner styles, gradient presets, fill kinds and the two cards.

#include "BackdropFixture.h"

#include "Design/Controls/PeltoGlassToggleCard.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Editor/BackdropColorChip.h"
#include "Editor/BackdropColorRow.h"
#include "Editor/BackdropCornerStyleRow.h"
#include "Editor/BackdropFillKindList.h"
#include "Editor/BackdropGradientControls.h"
#include "Editor/BackdropImagePickerRow.h"
#include "Editor/BackdropSection.h"
#include "Editor/BackdropSliderRow.h"
#include "Editor/BackdropWallpaperGrid.h"
#include "Editor/ColorWell.h"
#include "Editor/DisclosureButton.h"

#include <QAbstractButton>
#include <QSlider>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

using BackdropPanelEdits = BackdropFixture;

// A default FrameStyle with only the fill and padding changed.
FrameStyle styleWith(FrameFillKind fill, double padding)
{
    FrameStyle style;
    style.fill = fill;
    style.padding = padding;
    return style;
}

// A note of its own each time, for markup the preview does not show yet.
Annotation unshownNote()
{
    return Annotation{.kind = AnnotationKind::rectangle, .start = {10, 10}, .end = {40, 40}};
}

} // namespace

// Every edit takes the whole road: floor, clamp, switches, stored preference, fresh preview.
TEST_F(BackdropPanelEdits, AnUpdateFloorsClampsSwitchesStoresAndRebuilds)
{
    struct Case {
        const char *name;
        FrameStyle start;
        std::function<void(FrameStyle &)> edit;
        double padding;
        bool switchesOn;
    };
    // Padding rules, as these cases show: under any fill there is a floor of 48 (10 becomes 48,
    // and 0 becomes 48 when a fill is chosen). Without a fill there is no floor, and 160 is the
    // top (500 becomes 160). The switches end on exactly when the fill is not none.
    const Case cases[] = {
        {"a thin padding under a gradient", styleWith(FrameFillKind::gradient, 48),
         [](FrameStyle &s) { s.padding = 10; }, 48, true},
        {"a thin padding without a fill", styleWith(FrameFillKind::none, 48),
         [](FrameStyle &s) { s.padding = 10; }, 10, false},
        {"a fill chosen over no padding", styleWith(FrameFillKind::none, 0),
         [](FrameStyle &s) { s.fill = FrameFillKind::color; }, 48, true},
        {"a shadow change without a fill", styleWith(FrameFillKind::none, 20),
         [](FrameStyle &s) { s.shadowOpacity = 0.2; }, 20, false},
        {"a border change under a wallpaper", styleWith(FrameFillKind::wallpaper, 100),
         [](FrameStyle &s) { s.borderHex = QStringLiteral("#123456"); }, 100, true},
        {"a padding beyond the range", styleWith(FrameFillKind::none, 48),
         [](FrameStyle &s) { s.padding = 500; }, 160, false},
        {"nothing changed at all", styleWith(FrameFillKind::color, 60), [](FrameStyle &) {}, 60,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startWith(c.start);
        // The switches are reset before each case, because an earlier case may have turned them on
        // and a case expecting them off would then pass or fail for the wrong reason.
        previewInEditor = false;
        CapturePreferences::setPreviewFrameInEditor(false);
        CapturePreferences::setApplyFrameOnExport(false);
        // The preview's identity before the edit. The rebuild check compares against it, even in
        // the case where the edit changes nothing.
        const void *preview = model().previewImage()->identity();
        // Markup the preview does not show yet: only a rebuild brings it in.
        model().setAnnotations({unshownNote()});

        panel().update(c.edit);

        EXPECT_DOUBLE_EQ(model().frameStyle().padding, c.padding);
        EXPECT_EQ(previewInEditor, c.switchesOn);
        EXPECT_EQ(CapturePreferences::previewFrameInEditor(), c.switchesOn);
        EXPECT_EQ(CapturePreferences::applyFrameOnExport(), c.switchesOn);
        // After every update, the stored preference matches the model's style.
        EXPECT_EQ(CapturePreferences::frameStyle(), model().frameStyle());
        EXPECT_NE(model().previewImage()->identity(), preview) << "the preview was not rebuilt";
    }
}

TEST(BackdropHex, TypedTextBecomesSixUpperCaseDigitsOrTheCurrentHex)
{
    const QString current = QStringLiteral("#ABCDEF");
    const struct {
        const char *typed;
        const char *stored;
    } cases[] = {
        {"  #12ab34 \n", "#12AB34"}, {"12-ab-34", "#12AB34"}, {"#12AB34FF", "#12AB34"},
        {"#FFF", "#ABCDEF"},         {"12AB3", "#ABCDEF"},    {"", "#ABCDEF"},
        {"#ghijkl", "#ABCDEF"},      {"##123456", "#123456"}, {"#12 34 56", "#123456"},
    };
    // Non-hex characters are dropped and the digits upper-cased. More than six digits keeps the
    // first six, and fewer than six keeps the current colour: "#FFF" gives #ABCDEF and "12-ab-34"
    // gives #12AB34.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(BackdropPanel::normalizedHex(QString::fromUtf8(c.typed), current),
                  QString::fromUtf8(c.stored));
    }
}

TEST(BackdropSliderText, ValuesRoundHalvesAwayFromZero)
{
    // 0.125 is 12.5 %, and a half rounds away from zero, giving 13 %.
    EXPECT_EQ(BackdropSliderRow::percentText(0.125), QStringLiteral("13%"));
    EXPECT_EQ(BackdropSliderRow::percentText(0.3), QStringLiteral("30%"));
    EXPECT_EQ(BackdropSliderRow::percentText(1), QStringLiteral("100%"));
    EXPECT_EQ(BackdropSliderRow::percentText(0), QStringLiteral("0%"));
    // valueText rounds the same way (15.5 to 16, 15.4 to 15) and appends the suffix as given.
    EXPECT_EQ(BackdropSliderRow::valueText(15.5, {}), QStringLiteral("16"));
    EXPECT_EQ(BackdropSliderRow::valueText(15.4, {}), QStringLiteral("15"));
    EXPECT_EQ(BackdropSliderRow::valueText(24, QStringLiteral(" pt")), QStringLiteral("24 pt"));
}

// The sliders read the style through their bindings and write it back through update().
TEST_F(BackdropPanelEdits, SlidersRoundTripTheirStoredValues)
{
    FrameStyle start = styleWith(FrameFillKind::none, 48);
    start.shadowBlur = 80;
    start.borderThickness = 20;
    start.cornerRadius = 15.5;
    startWith(start);
    // The slider values here fit a range of 0 to 1000 over the value's span: padding 48 of 160
    // sits at 300, shown as 30 %.
    EXPECT_EQ(panel().paddingRow()->slider()->value(), 300);
    EXPECT_EQ(panel().paddingRow()->valueText(), QStringLiteral("30%"));
    EXPECT_EQ(panel().shadowBlurRow()->slider()->value(), BackdropSliderRow::steps);
    // Beyond the slider's end the value is shown as stored and kept until the slider moves.
    EXPECT_EQ(panel().thicknessRow()->slider()->value(), BackdropSliderRow::steps);
    EXPECT_EQ(panel().thicknessRow()->valueText(), QStringLiteral("20"));
    // The radius 15.5 shows as "16" through valueText's rounding.
    EXPECT_EQ(panel().radiusRow()->valueText(), QStringLiteral("16"));

    // Without a fill the padding goes down to nothing.
    panel().paddingRow()->slider()->setValue(100);
    // Without a fill the slider maps straight through: 100 gives 16 and 0 gives 0.
    EXPECT_DOUBLE_EQ(model().frameStyle().padding, 16);
    panel().paddingRow()->slider()->setValue(0);
    EXPECT_DOUBLE_EQ(model().frameStyle().padding, 0);

    // With a fill, a drag below 30 % stores 48 points and the slider jumps back to 30 %.
    panel().update([](FrameStyle &s) { s.fill = FrameFillKind::gradient; });
    panel().paddingRow()->slider()->setValue(100);
    // Under a gradient, 100 would give 16 but is floored to 48, and the slider is set back to
    // match the stored 48.
    EXPECT_DOUBLE_EQ(model().frameStyle().padding, 48);
    EXPECT_EQ(panel().paddingRow()->slider()->value(), 300);

    panel().shadowBlurRow()->slider()->setValue(500);
    // By the same mapping, 500 is half of the blur range, giving 40; 250 gives 4 for thickness;
    // and 125 gives 0.125 opacity, shown as 13 %.
    EXPECT_DOUBLE_EQ(model().frameStyle().shadowBlur, 40);
    panel().thicknessRow()->slider()->setValue(250);
    EXPECT_DOUBLE_EQ(model().frameStyle().borderThickness, 4);
    panel().shadowOpacityRow()->slider()->setValue(125);
    EXPECT_EQ(panel().shadowOpacityRow()->valueText(), QStringLiteral("13%"));
}

TEST_F(BackdropPanelEdits, CornerTilesSetTheStyleAndMendTheRadius)
{
    struct Case {
        FrameCornerStyle from;
        double radius;
        FrameCornerStyle tile;
        double expected;
    };
    // Sharp sets the radius to 0, and continuous keeps 24. Leaving sharp for a rounded style, or
    // starting from 0.5, mends the radius to 16, while a radius of 1 is kept.
    const Case cases[] = {
        {FrameCornerStyle::all, 24, FrameCornerStyle::sharp, 0},
        {FrameCornerStyle::sharp, 0, FrameCornerStyle::all, 16},
        {FrameCornerStyle::all, 24, FrameCornerStyle::continuous, 24},
        {FrameCornerStyle::all, 0.5, FrameCornerStyle::top, 16},
        {FrameCornerStyle::all, 1, FrameCornerStyle::top, 1},
    };
    for (const Case &c : cases) {
        // The case label names the tile and the starting radius, so a failure shows which row
        // broke.
        SCOPED_TRACE(enumLabel(c.tile).toStdString() + " from " + std::to_string(c.radius));
        FrameStyle start = styleWith(FrameFillKind::none, 0);
        start.cornerStyle = c.from;
        start.cornerRadius = c.radius;
        startWith(start);
        panel().cornerStyleRow()->tile(c.tile)->click();
        EXPECT_EQ(model().frameStyle().cornerStyle, c.tile);
        EXPECT_DOUBLE_EQ(model().frameStyle().cornerRadius, c.expected);
        EXPECT_EQ(panel().radiusRow()->valueText(), BackdropSliderRow::valueText(c.expected, {}));
    }
    // The radius slider at 0 keeps the rounded style.
    panel().cornerStyleRow()->tile(FrameCornerStyle::all)->click();
    panel().radiusRow()->slider()->setValue(0);
    EXPECT_EQ(model().frameStyle().cornerStyle, FrameCornerStyle::all);
    EXPECT_DOUBLE_EQ(model().frameStyle().cornerRadius, 0);
}

TEST_F(BackdropPanelEdits, APresetIsHighlightedWhenBothColoursMatchInAnyCase)
{
    FrameStyle style;
    // Lower-cased preset colours still count as a match, so the comparison ignores case. One
    // differing end colour below breaks the match.
    style.gradientStartHex = startHex(FrameGradientPreset::ocean).toLower();
    style.gradientEndHex = endHex(FrameGradientPreset::ocean).toLower();
    EXPECT_TRUE(BackdropPanel::isGradientPresetSelected(style, FrameGradientPreset::ocean));
    EXPECT_FALSE(BackdropPanel::isGradientPresetSelected(style, FrameGradientPreset::dusk));
    style.gradientEndHex = QStringLiteral("#000001");
    EXPECT_FALSE(BackdropPanel::isGradientPresetSelected(style, FrameGradientPreset::ocean));

    // Choosing a swatch copies its two colours and nothing else.
    FrameStyle start = styleWith(FrameFillKind::color, 60);
    start.solidHex = QStringLiteral("#102030");
    startWith(start);
    panel().gradientControls()->swatch(FrameGradientPreset::mint)->click();
    EXPECT_EQ(model().frameStyle().gradientStartHex, startHex(FrameGradientPreset::mint));
    EXPECT_EQ(model().frameStyle().gradientEndHex, endHex(FrameGradientPreset::mint));
    // The swatch writes only the two gradient colours. The fill kind and the solid colour stay as
    // they were.
    EXPECT_EQ(model().frameStyle().fill, FrameFillKind::color);
    EXPECT_EQ(model().frameStyle().solidHex, QStringLiteral("#102030"));
    EXPECT_EQ(panel().gradientControls()->startChip()->hexText(),
              startHex(FrameGradientPreset::mint));
    EXPECT_EQ(panel().gradientControls()->swatch(FrameGradientPreset::mint)->toolTip(),
              QStringLiteral("Mint"));
}

// A style set elsewhere (undone, restored with a capture) shows at once.
TEST_F(BackdropPanelEdits, TheControlsFollowAStyleTheModelIsGiven)
{
    startWith(styleWith(FrameFillKind::none, 0));
    panel().show();
    EXPECT_FALSE(panel().gradientControls()->isVisibleTo(&panel()));
    // The style is set on the model directly, not through the panel, and the controls still follow
    // it.
    model().setFrameStyle(styleWith(FrameFillKind::gradient, 40));
    EXPECT_TRUE(panel().gradientControls()->isVisibleTo(&panel()));
    EXPECT_TRUE(panel().backgroundBlurRow()->isRowEnabled());
}

TEST_F(BackdropPanelEdits, TheFillListShowsTheControlsOfTheChosenFill)
{
    startWith(styleWith(FrameFillKind::none, 0));
    panel().show();
    // Four dividers for the five fill kinds the cases below click.
    EXPECT_EQ(panel().fillKindList()->dividerCount(), 4);
    const auto shown = [&] {
        return std::vector<bool>{panel().solidColorRow()->isVisibleTo(&panel()),
                                 panel().gradientControls()->isVisibleTo(&panel()),
                                 panel().wallpaperGrid()->isVisibleTo(&panel()),
                                 panel().imagePickerRow()->isVisibleTo(&panel())};
    };
    EXPECT_EQ(shown(), std::vector<bool>({false, false, false, false}));
    EXPECT_FALSE(panel().backgroundBlurRow()->isRowEnabled());
    // Without a fill, the noise row stays visible but its slider is disabled, and the background
    // blur row is disabled.
    EXPECT_FALSE(panel().noiseRow()->slider()->isEnabled());
    EXPECT_TRUE(panel().noiseRow()->isVisibleTo(&panel()));

    const QString solid = model().frameStyle().solidHex;
    const struct {
        FrameFillKind kind;
        std::vector<bool> visible;
    } cases[] = {
        {FrameFillKind::color, {true, false, false, false}},
        {FrameFillKind::gradient, {false, true, false, false}},
        {FrameFillKind::wallpaper, {false, false, true, false}},
        {FrameFillKind::image, {false, false, false, true}},
        {FrameFillKind::none, {false, false, false, false}},
    };
    // The clicks run in order and end on none, so each click changes the kind from the one before.
    for (const auto &c : cases) {
        SCOPED_TRACE(enumLabel(c.kind).toStdString());
        panel().fillKindList()->row(c.kind)->click();
        EXPECT_EQ(model().frameStyle().fill, c.kind);
        EXPECT_EQ(shown(), c.visible);
        EXPECT_EQ(panel().backgroundBlurRow()->isRowEnabled(), c.kind != FrameFillKind::none);
    }
    // Moving through every fill kind leaves the solid colour untouched.
    EXPECT_EQ(model().frameStyle().solidHex, solid);
}

TEST_F(BackdropPanelEdits, HexFieldsStoreWholeColoursOnly)
{
    FrameStyle start = styleWith(FrameFillKind::none, 0);
    start.borderHex = QStringLiteral("#FFFFFF");
    startWith(start);
    panel().show();
    QLineEdit *field = panel().borderColorRow()->field();

    // A partial hex is not stored, and the field keeps the typed text while editing.
    type(field, QStringLiteral("#12"));
    EXPECT_EQ(model().frameStyle().borderHex, QStringLiteral("#FFFFFF"));
    EXPECT_EQ(field->text(), QStringLiteral("#12")) << "the typed text stays while editing";
    type(field, QStringLiteral("#12ab34"));
    EXPECT_EQ(model().frameStyle().borderHex, QStringLiteral("#12AB34"));
    // Invalid text stores nothing. Pressing return rewrites the field to the stored colour.
    type(field, QStringLiteral("zz"));
    EXPECT_EQ(model().frameStyle().borderHex, QStringLiteral("#12AB34"));
    emit field->returnPressed();
    EXPECT_EQ(field->text(), QStringLiteral("#12AB34"));

    // A colour picked in the well is stored as its upper-case sRGB hex.
    panel().solidColorRow()->well()->pick(QColor(0x0a, 0xbc, 0xde));
    EXPECT_EQ(model().frameStyle().solidHex, QStringLiteral("#0ABCDE"));
    EXPECT_EQ(panel().solidColorRow()->field()->text(), QStringLiteral("#0ABCDE"));
}

TEST_F(BackdropPanelEdits, TheExportCardStoresAtOnceAndAFilledEditTurnsItBackOn)
{
    startWith(styleWith(FrameFillKind::gradient, 60));
    CapturePreferences::setApplyFrameOnExport(true);
    panel().show();
    ASSERT_TRUE(panel().exportCard()->isOn());
    // The preview identity, the new unseen markup and a reset stored style together let the
    // toggle's persisting and rebuilding be observed.
    const void *preview = model().previewImage()->identity();
    model().setAnnotations({unshownNote()});
    CapturePreferences::setFrameStyle(FrameStyle{});

    panel().exportCard()->toggle()->click();

    EXPECT_FALSE(CapturePreferences::applyFrameOnExport());
    EXPECT_EQ(CapturePreferences::frameStyle(), model().frameStyle()) << "persisted";
    EXPECT_NE(model().previewImage()->identity(), preview) << "rebuilt";
    EXPECT_FALSE(panel().exportCard()->isOn());

    // An edit made under a fill turns both switches back on, through the same update road the
    // export card was switched off outside of.
    panel().shadowOpacityRow()->slider()->setValue(500);
    EXPECT_TRUE(CapturePreferences::applyFrameOnExport());
    EXPECT_TRUE(panel().exportCard()->isOn());
    EXPECT_TRUE(panel().previewCard()->isOn());

    // The preview card only writes the editor's switch.
    panel().previewCard()->toggle()->click();
    EXPECT_FALSE(previewInEditor);
    EXPECT_FALSE(panel().previewCard()->isOn());
}

TEST_F(BackdropPanelEdits, SectionsOpenAndCloseFromTheirHeaders)
{
    panel().show();
    // Each section starts open. Its header toggles the content, and the header itself stays
    // visible either way.
    for (BackdropSection *section :
         {panel().backgroundSection(), panel().borderSection(), panel().shadowSection()}) {
        SCOPED_TRACE(section->objectName().toStdString());
        EXPECT_TRUE(section->isOpen());
        section->header()->click();
        EXPECT_FALSE(section->isOpen());
        EXPECT_FALSE(section->contentWidget()->isVisibleTo(section));
        EXPECT_TRUE(section->header()->isVisibleTo(section));
        section->header()->click();
        EXPECT_TRUE(section->contentWidget()->isVisibleTo(section));
    }
}
