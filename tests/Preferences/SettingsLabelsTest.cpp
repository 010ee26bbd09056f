/*
 * Checks the text helpers behind the settings panes and two static helpers of the shortcut pane,
 * with no window shown. The label cases pin exact strings, the stepper cases trace values past
 * each bound, and the shortcut cases feed in-memory tables and a predicate for which programs
 * exist. Every result is therefore decided by the inputs alone.
 */
#include "Preferences/SettingsControls.h"
#include "Preferences/ShortcutSettings.h"

#include <QToolButton>
#include <gtest/gtest.h>

using namespace vintrel;

TEST(SettingsLabelsTest, ValuesReadAsThePanesShowThem)
{
    struct Case {
        QString shown;
        QString expected;
    };
    // hideAfter drops the fraction instead of rounding, so 6.9 reads as 6s, and 0 reads as Never
    // rather than 0s. quality scales by 100 and truncates the same way, so 0.579 gives 57.9 and
    // reads 57%.
    const Case cases[] = {
        {settingsLabels::delay(1), "1 second"},
        {settingsLabels::delay(2), "2 seconds"},
        {settingsLabels::delay(30), "30 seconds"},
        {settingsLabels::hideAfter(0), "Never"},
        {settingsLabels::hideAfter(6), "6s"},
        {settingsLabels::hideAfter(45), "45s"},
        {settingsLabels::hideAfter(6.9), "6s"},
        {settingsLabels::stopAfter(20000), "20000 px"},
        {settingsLabels::stopAfter(200000), "200000 px"},
        {settingsLabels::quality(0.9), "90%"},
        {settingsLabels::quality(0.3), "30%"},
        {settingsLabels::quality(1.0), "100%"},
        // 0.57 × 100 is 56.99999999999999 in doubles: truncated, not rounded.
        {settingsLabels::quality(0.57), "56%"},
        {settingsLabels::quality(0.579), "57%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

TEST(SettingsLabelsTest, StepperKeepsAnOffGridValueUntilTheFirstStep)
{
    // The arguments trace as value, lower bound, upper bound and step. 20001 lies between 4000 and
    // 200000 but off the 2000 grid, and the label shows it unchanged.
    SettingsStepper stepper(20001, 4000, 200000, 2000, &settingsLabels::stopAfter);
    EXPECT_EQ(stepper.text(), QStringLiteral("20001 px"));
    std::vector<std::int64_t> reported;
    QObject::connect(&stepper, &SettingsStepper::valueChanged,
                     [&](std::int64_t value) { reported.push_back(value); });
    // A step adds 2000 to the current value, 20001 + 2000 = 22001, instead of snapping to 22000.
    stepper.stepUp();
    EXPECT_EQ(stepper.value(), 22001);

    SettingsStepper high(200000, 4000, 200000, 2000, &settingsLabels::stopAfter);
    high.stepUp();
    EXPECT_EQ(high.value(), 200000);
    EXPECT_FALSE(high.upButton()->isEnabled());
    // A value below the lower bound is displayed as it stands. The first step up lands on the
    // bound, 4000, not on 100 + 2000.
    SettingsStepper low(100, 4000, 200000, 2000, &settingsLabels::stopAfter);
    EXPECT_EQ(low.text(), QStringLiteral("100 px"));
    low.stepUp();
    EXPECT_EQ(low.value(), 4000);
    // Only the first stepper was connected, so the steps of high and low report nothing here.
    // 22001 is the single value received.
    EXPECT_EQ(reported, std::vector<std::int64_t>{22001});

    // At the lower bound 1 a step down changes nothing, and the label turns plural once the value
    // is 2.
    SettingsStepper delay(1, 1, 30, 1, &settingsLabels::delay);
    delay.stepDown();
    EXPECT_EQ(delay.value(), 1);
    delay.stepUp();
    EXPECT_EQ(delay.text(), QStringLiteral("2 seconds"));
}

TEST(ShortcutTablesTest, CombinationsSharedByTwoActionsAreFound)
{
    const KeyCombo a{21, KeyCombo::commandBit | KeyCombo::shiftBit};
    const KeyCombo b{23, KeyCombo::commandBit};
    std::map<HotkeyAction, KeyCombo> combos;
    for (const HotkeyAction action : allCases<HotkeyAction>())
        combos[action] = hotkeyActions::defaultCombo(action);
    // The default table has no shared combination, so any pair found after the edits below comes
    // from them.
    EXPECT_TRUE(ShortcutSettings::sharedCombinations(combos).empty());

    combos[HotkeyAction::window] = a;
    combos[HotkeyAction::ocr] = a;
    combos[HotkeyAction::record] = b;
    // Two switched-off actions share the empty combination, which is no shortcut.
    combos[HotkeyAction::delayed] = KeyCombo{};
    combos[HotkeyAction::scrolling] = KeyCombo{};
    // record's combination is used once and the two empty combinations are skipped, which leaves
    // only window and ocr.
    EXPECT_EQ(ShortcutSettings::sharedCombinations(combos),
              (std::set<HotkeyAction>{HotkeyAction::window, HotkeyAction::ocr}));
}

TEST(ShortcutTablesTest, KeyboardSettingsToolIsTheFirstInstalledByFixedPath)
{
    using Tool = ShortcutSettings::Tool;
    // Builds a predicate that reports a program as present only when its path is in the given
    // list.
    const auto only = [](QStringList present) {
        return [present](const QString &program) { return present.contains(program); };
    };
    // systemsettings and gnome-control-center each win over xfce4-keyboard-settings. The xfce tool
    // is chosen only when it is alone and takes no arguments. An empty list gives no tool.
    EXPECT_EQ(ShortcutSettings::keyboardSettingsTool(
                  only({"/usr/bin/systemsettings", "/usr/bin/xfce4-keyboard-settings"})),
              (Tool{"/usr/bin/systemsettings", {"kcm_keys"}}));
    EXPECT_EQ(ShortcutSettings::keyboardSettingsTool(
                  only({"/usr/bin/xfce4-keyboard-settings", "/usr/bin/gnome-control-center"})),
              (Tool{"/usr/bin/gnome-control-center", {"keyboard"}}));
    EXPECT_EQ(ShortcutSettings::keyboardSettingsTool(only({"/usr/bin/xfce4-keyboard-settings"})),
              (Tool{"/usr/bin/xfce4-keyboard-settings", {}}));
    EXPECT_FALSE(ShortcutSettings::keyboardSettingsTool(only({})).has_value());
}
