/*
 * Builds the editor's key record from a Qt key event, keeping the key code, its text and only the
 * Ctrl and Shift modifiers.
 */
#include "Editor/EditorKeyPress.h"

#include <QKeyEvent>

namespace vintrel {

EditorKeyPress EditorKeyPress::from(const QKeyEvent &event)
{
    EditorKeyPress press;
    press.key = event.key();
    press.characters = event.text();
    press.command = event.modifiers().testFlag(Qt::ControlModifier);
    press.shift = event.modifiers().testFlag(Qt::ShiftModifier);
    if (press.key == Qt::Key_Backtab) {
        press.key = Qt::Key_Tab;
        press.shift = true;
    }
    return press;
}

} // namespace vintrel
