/*
 * Drives HotkeyCenter against a FakeHotkeys double. Install and reinstall register one grab per
 * enabled action under ids 1 to 10, and refused keys are reported in failedActions. A press
 * reaches the dispatcher only after queued events are drained. The preference store lives in a
 * temporary folder, so disabling or rebinding an action through CapturePreferences takes effect on
 * the next reinstall.
 */
#include "App/HotkeyCenter.h"
#include "App/CapturePreferences.h"
#include "Foundation/PreferenceStore.h"
#include "support/DrainEvents.h"
#include "support/FakeHotkeys.h"
#include "support/ScopedShared.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

using vintrel::testing::FakeHotkeys;

class HotkeyCenterTest : public ::testing::Test {
protected:
    // Declared before m_store, which builds its file path from it; members are initialised in
    // declaration order.
    QTemporaryDir m_dir;
    vintrel::testing::ScopedShared<PreferenceStore> m_store{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    // Declared before m_center, which is given its address, so the center is destroyed before the
    // fake it uses.
    FakeHotkeys m_hotkeys;
    HotkeyCenter m_center{&m_hotkeys};
};

} // namespace

TEST_F(HotkeyCenterTest, RegistersTheTenDefaultsInIdOrderWithCtrlAltShift)
{
    m_center.install();
    const std::vector<std::uint32_t> ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(m_center.registeredIds(), ids);
    // 4, 5, 3, 6, R, D, S, 8, 2, T at their X key positions.
    const std::uint8_t keys[] = {13, 14, 12, 15, 27, 40, 39, 17, 11, 28};
    for (std::uint32_t id = 1; id <= 10; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(m_hotkeys.grabs[id].key, keys[id - 1]);
        EXPECT_EQ(m_hotkeys.grabs[id].modifiers,
                  GlobalHotkeys::ctrl | GlobalHotkeys::alt | GlobalHotkeys::shift);
    }
    EXPECT_TRUE(m_center.failedActions().isEmpty());
}

TEST_F(HotkeyCenterTest, RefusedCombinationsAreFailedUntilSwitchedOffOrGranted)
{
    // Key 13 is the default for id 1, the region action, as the table in the first test shows, so
    // only region fails and nine ids remain registered.
    m_hotkeys.taken = {13}; // someone holds the 4 key
    m_center.install();
    EXPECT_EQ(m_center.failedActions(), QSet<QString>{QStringLiteral("region")});
    EXPECT_EQ(m_center.registeredIds().size(), 9u);

    // Switched off: not registered, and no longer failed.
    CapturePreferences::disableHotkey(QStringLiteral("region"));
    m_center.reinstall();
    EXPECT_TRUE(m_center.failedActions().isEmpty());
    EXPECT_FALSE(m_hotkeys.grabs.count(1));

    // Back on with a free key: granted.
    CapturePreferences::setHotkey(QStringLiteral("region"), 0, KeyCombo::commandBit);
    // Reinstalling twice with the same binding must still leave a single grab for id 1; stored key
    // code 0 lands on X key 38.
    m_center.reinstall();
    m_center.reinstall();
    EXPECT_TRUE(m_center.failedActions().isEmpty());
    EXPECT_EQ(m_hotkeys.grabs[1].key, 38);
    EXPECT_EQ(m_hotkeys.grabs.size(), 10u); // never more than one registration per action
}

TEST_F(HotkeyCenterTest, APressRunsItsCommandAfterTheEventAndUnknownIdsNothing)
{
    std::vector<HotkeyAction> ran;
    m_center.setDispatcher([&](HotkeyAction action) { ran.push_back(action); });
    m_center.install();
    // Id 6 is the delayed action; 11 and 0 lie outside the ten ids and dispatch nothing.
    m_hotkeys.handler(6);
    m_hotkeys.handler(11);
    m_hotkeys.handler(0);
    EXPECT_TRUE(ran.empty()); // not from inside the key event
    vintrel::testing::drainEvents();
    EXPECT_EQ(ran, std::vector<HotkeyAction>{HotkeyAction::delayed});
}
