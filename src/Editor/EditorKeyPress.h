#pragma once

#include <QString>

class QKeyEvent;

namespace vintrel {

// Whether a key handler of the editor consumed a press (`handled`) or lets it go on to the
// window and other handlers (`ignored`).
enum class KeyResult { handled, ignored };

// One key-down press as the editor's key handlers read it: the key code, the text the press
// produces, and the two modifiers they test. Ctrl is the command modifier.
struct EditorKeyPress {
    int key = 0; // a Qt::Key
    QString characters;
    bool command = false;
    bool shift = false;

    // Backtab (Shift+Tab) is read as Tab with Shift held.
    static EditorKeyPress from(const QKeyEvent &event);
};

} // namespace vintrel
