#pragma once

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace vintrel {

// The modal "choose a folder" question, behind an interface so that tests can answer it.
class FolderDialog {
public:
    struct Request {
        QString directory;         // where it starts; empty or missing: the Pictures folder
        QString acceptLabel;       // the confirm button's text; empty keeps the dialog's own
        QString message;           // one line saying what the folder is for
        QWidget *opener = nullptr; // the widget that asks; null: the active window
    };

    virtual ~FolderDialog() = default;

    // Asks in front of every window of ours (see fileDialogs::ask), and returns the chosen folder;
    // none when dismissed. The user may create a folder on the way.
    virtual std::optional<QString> ask(const Request &request) = 0;

    static FolderDialog &shared();
    // Null restores the system dialog.
    static void setSharedForTesting(std::shared_ptr<FolderDialog> dialog);
};

} // namespace vintrel
