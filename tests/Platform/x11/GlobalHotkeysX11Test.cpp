/*
 * Exercises X11GlobalHotkeys against a live X display, pressing keys with the xdotool command. The
 * fixture skips when DISPLAY is empty and records, in order, each id its handler receives. Each
 * test grabs a key code and modifier mask under an id, presses keys, and compares the recorded
 * ids. The tests cover a press with NumLock on and off, a combination already grabbed by another
 * instance, and a held key that must count once.
 */
#include "Platform/X11GlobalHotkeys.h"
#include "support/WaitFor.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// The X key code grabbed for the 4 key that xdotool presses.
constexpr std::uint8_t xKey4 = 13;
constexpr std::uint32_t ctrlAltShift =
    GlobalHotkeys::ctrl | GlobalHotkeys::alt | GlobalHotkeys::shift;

// Synthetic keys through XTEST, as a user's keyboard would send them.
void xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A failed ASSERT here returns only from this function, so the calling test carries on.
    ASSERT_TRUE(process.waitForFinished(10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

class GlobalHotkeysX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        m_hotkeys.setHandler([this](std::uint32_t id) { m_pressed.push_back(id); });
    }

    X11GlobalHotkeys m_hotkeys;
    std::vector<std::uint32_t> m_pressed;
};

} // namespace

TEST_F(GlobalHotkeysX11Test, APressReachesUsWithNumLockOnOrOff)
{
    ASSERT_TRUE(m_hotkeys.grab(1, xKey4, ctrlAltShift));
    xdotool({"key", "ctrl+alt+shift+4"});
    ASSERT_TRUE(waitFor([&] { return m_pressed.size() == 1; }));
    // NumLock changes the modifier state, so the second press checks that the grab still matches.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "ctrl+alt+shift+4"});
    const bool second = waitFor([&] { return m_pressed.size() == 2; });
    // NumLock is turned back off before the assert, so a failure does not leave it on for later
    // tests.
    xdotool({"key", "Num_Lock"});
    ASSERT_TRUE(second);
    EXPECT_EQ(m_pressed, (std::vector<std::uint32_t>{1, 1}));

    // Let go: the press reaches us no more.
    m_hotkeys.ungrab(1);
    xdotool({"key", "ctrl+alt+shift+4"});
    // A condition that never holds makes this a 300 ms wait, giving a stray press time to arrive.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(m_pressed.size(), 2u);
}

TEST_F(GlobalHotkeysX11Test, ACombinationAnotherClientHoldsIsRefusedWhole)
{
    X11GlobalHotkeys other;
    ASSERT_TRUE(other.grab(7, xKey4, ctrlAltShift));
    // The grab is refused as a whole, and it succeeds once the other instance lets go of id 7.
    EXPECT_FALSE(m_hotkeys.grab(1, xKey4, ctrlAltShift));
    // Other combinations are still ours.
    EXPECT_TRUE(m_hotkeys.grab(2, xKey4, GlobalHotkeys::ctrl | GlobalHotkeys::super));
    other.ungrab(7);
    EXPECT_TRUE(m_hotkeys.grab(1, xKey4, ctrlAltShift));
}

TEST_F(GlobalHotkeysX11Test, AHeldCombinationRunsOnce)
{
    ASSERT_TRUE(m_hotkeys.grab(3, xKey4, ctrlAltShift));
    // Held past the auto-repeat delay, so the server repeats the key.
    xdotool({"keydown", "ctrl+alt+shift+4", "sleep", "1.2", "keyup", "ctrl+alt+shift+4"});
    ASSERT_TRUE(waitFor([&] { return !m_pressed.empty(); }));
    waitFor([] { return false; }, 300);
    // Exactly one id is expected despite the repeated key events.
    EXPECT_EQ(m_pressed, std::vector<std::uint32_t>{3});
    // A new press after the release counts again.
    xdotool({"key", "ctrl+alt+shift+4"});
    EXPECT_TRUE(waitFor([&] { return m_pressed.size() == 2; }));
}
