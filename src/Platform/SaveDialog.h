#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace vintrel {

// The modal "save as" question, behind an interface so that tests can answer it.
class SaveDialog {
public:
    struct Request {
        QString directory;     // where the dialog starts; empty lets the dialog choose
        QString suggestedName; // the file name offered, with its extension
        QString mimeType;      // the one type offered, e.g. "image/png"
        QString defaultSuffix; // added when the user types a name without one, e.g. "jpg"
    };

    virtual ~SaveDialog() = default;

    // Raises the application, asks, and returns the chosen path; none when dismissed.
    virtual std::optional<QString> ask(const Request &request) = 0;

    static SaveDialog &shared();
    // Null restores the system dialog.
    static void setSharedForTesting(std::shared_ptr<SaveDialog> dialog);
};

} // namespace vintrel
