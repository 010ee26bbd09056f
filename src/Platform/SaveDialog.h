#pragma once

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace vintrel {

// The modal "save as" question, behind an interface so that tests can answer it.
class SaveDialog {
public:
    struct Request {
        QString directory;         // where it starts; empty or missing: the Pictures folder
        QString suggestedName;     // the file name offered, with its extension
        QString mimeType;          // the one type offered, e.g. "image/png"
        QString defaultSuffix;     // added when the user types a name without one, e.g. "jpg"
        QWidget *opener = nullptr; // the widget that asks; null: the active window
    };

    virtual ~SaveDialog() = default;

    // Asks in front of every window of ours (see fileDialogs::ask), and returns the chosen path;
    // none when dismissed.
    virtual std::optional<QString> ask(const Request &request) = 0;

    static SaveDialog &shared();
    // Null restores the system dialog.
    static void setSharedForTesting(std::shared_ptr<SaveDialog> dialog);
};

} // namespace vintrel
