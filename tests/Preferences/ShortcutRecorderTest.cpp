/*
 * Tests how key presses become shortcut results and how the recorder widget catches them.
 * `KeyCaptureResult::forKeyPress` maps an X key code and Qt modifiers to cancel, clear or a
 * combination. `ShortcutRecorder`, while recording, takes a single press even though another
 * widget has the focus. It reports that press through its change callback and then stops
 * recording. A conflict leaves the shown combination unchanged but widens the widget for a warning
 * mark.
 */
#include "Preferences/ShortcutRecorder.h"
#include "Platform/DisplayServer.h"
#include "support/FakeDisplayServer.h"
#include "support/ScopedShared.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vintrel;
using Kind = KeyCaptureResult::Kind;

namespace {

// X key codes of the keys the cases press.
constexpr std::uint8_t xA = 38, xEscape = 9, xBackspace = 22, xReturn = 36, xDelete = 119,
                       xShiftL = 50, xVolumeUp = 123;

// The X key code travels as the event's native scan code; the Qt key defaults to unknown, since
// only the X code and modifiers decide the result.
QKeyEvent press(std::uint8_t x, Qt::KeyboardModifiers modifiers, int key = Qt::Key_unknown)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, quint32(x), 0, 0);
}

} // namespace

TEST(ShortcutRecorder, KeyPressesBecomeCombinationsClearsOrCancels)
{
    struct Case {
        const char *name;
        std::uint8_t x;
        Qt::KeyboardModifiers modifiers;
        KeyCaptureResult result;
    };
    // Esc cancels and Backspace clears, with or without Ctrl. A key with no modifier, or with the
    // keypad flag alone, cancels, and so does Ctrl with the volume key. A combination stores its
    // own key number rather than the X code: A's 38 becomes 0, Return's 36 stays 36, and Delete's
    // 119 becomes 117.
    const Case cases[] = {
        {"Esc", xEscape, Qt::NoModifier, {Kind::cancel, {}}},
        {"Ctrl+Esc", xEscape, Qt::ControlModifier, {Kind::cancel, {}}},
        {"Backspace", xBackspace, Qt::NoModifier, {Kind::clear, {}}},
        {"Ctrl+Backspace", xBackspace, Qt::ControlModifier, {Kind::clear, {}}},
        {"A alone", xA, Qt::NoModifier, {Kind::cancel, {}}},
        {"A with keypad flag only", xA, Qt::KeypadModifier, {Kind::cancel, {}}},
        {"Shift+A", xA, Qt::ShiftModifier, {Kind::combo, {0, KeyCombo::shiftBit}}},
        {"Ctrl+Return", xReturn, Qt::ControlModifier, {Kind::combo, {36, KeyCombo::commandBit}}},
        {"Ctrl+Delete", xDelete, Qt::ControlModifier, {Kind::combo, {117, KeyCombo::commandBit}}},
        {"Ctrl+volume key", xVolumeUp, Qt::ControlModifier, {Kind::cancel, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyCaptureResult::forKeyPress(c.x, int(c.modifiers)), c.result);
    }
    EXPECT_EQ((KeyCombo{36, KeyCombo::commandBit}.display()), "Ctrl+Return");
    EXPECT_EQ((KeyCombo{117, KeyCombo::commandBit}.display()), "Ctrl+Delete");
}

TEST(ShortcutRecorder, RecordsOnePressThatNoOtherWidgetSees)
{
    // This installs the fake display server as the shared one for the duration of the test.
    vintrel::testing::ScopedShared<DisplayServer, vintrel::testing::FakeDisplayServer> server;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    auto *recorder = new ShortcutRecorder(KeyCombo{21, 0x0B00});
    layout->addWidget(field);
    layout->addWidget(recorder);
    window.show();
    // The field holds the focus, so the recorder has to catch presses that are sent to another
    // widget.
    field->setFocus();

    std::vector<std::optional<KeyCombo>> changes;
    recorder->setOnChange([&](std::optional<KeyCombo> combo) { changes.push_back(combo); });
    // Before any recording, the text shows the combination passed to the constructor.
    EXPECT_EQ(recorder->text(), "Ctrl+Alt+Shift+4");

    recorder->toggleRecording();
    EXPECT_EQ(recorder->text(), QStringLiteral("Press keys\u2026"));
    // A modifier going down alone is not the combination yet.
    auto shift = press(xShiftL, Qt::ShiftModifier, Qt::Key_Shift);
    // A modifier pressed alone leaves recording on and produces no change.
    QApplication::sendEvent(field, &shift);
    EXPECT_TRUE(recorder->isRecording());
    auto shiftA = QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, quint32(xA), 0, 0,
                            QStringLiteral("A"));
    // The completed press ends recording, never reaches the field and produces exactly one change.
    QApplication::sendEvent(field, &shiftA);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_TRUE(field->text().isEmpty());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (KeyCombo{0, KeyCombo::shiftBit}));

    // After the one press the field types again.
    QApplication::sendEvent(field, &shiftA);
    EXPECT_EQ(field->text(), "A");

    // Esc: no call; Backspace: a call with nothing; a second click: no call.
    recorder->toggleRecording();
    auto escape = press(xEscape, Qt::NoModifier, Qt::Key_Escape);
    QApplication::sendEvent(field, &escape);
    recorder->toggleRecording();
    // Ctrl+Backspace clears just as plain Backspace does, so the callback receives an empty value.
    auto backspace = press(xBackspace, Qt::ControlModifier, Qt::Key_Backspace);
    QApplication::sendEvent(field, &backspace);
    recorder->toggleRecording();
    // Starting and stopping by toggling alone reports no change.
    recorder->toggleRecording();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].has_value());
    EXPECT_FALSE(recorder->isRecording());
    // Neither Esc nor Backspace reached the field while recording.
    EXPECT_EQ(field->text(), "A");
}

TEST(ShortcutRecorder, AConflictShowsTheCombinationWithAWarning)
{
    ShortcutRecorder recorder(KeyCombo{21, 0x0B00});
    const int plain = recorder.sizeHint().width();
    recorder.setConflicted(true);
    EXPECT_GT(recorder.sizeHint().width(), plain); // room for the warning mark
    // The conflict mark adds width but leaves the combination's text as it was.
    EXPECT_EQ(recorder.text(), "Ctrl+Alt+Shift+4");
}
