#pragma once

#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

// What the open, save and folder dialogs share: where they start and how they stand among the
// program's windows. GUI thread only.
namespace vintrel::fileDialogs {

// The folder a dialog starts in: `asked` when it is an existing folder, else the user's
// Pictures folder when there is one, else the home folder. Never the working folder.
QString startFolder(const QString &asked);

// Runs a modal file dialog that `configure` sets up, and returns the first chosen path, cleaned;
// none when dismissed, when the dialog names nothing, or without a widget application.
//
// The dialog belongs to `opener`'s window (else the active window), so the window manager keeps
// it above that window, and it stays on top while any window of ours does: a floating panel or
// popover never hides its buttons. It starts in startFolder(`directory`). Should the window it
// belongs to go away meanwhile, the dialog goes with it and the answer is none.
std::optional<QString> ask(QWidget *opener, const QString &directory,
                           const std::function<void(QFileDialog &)> &configure);

} // namespace vintrel::fileDialogs
