#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

namespace vintrel {

// The modal "open a file" question, behind an interface so that tests can answer it.
class OpenDialog {
public:
    struct Request {
        QString directory;         // where it starts; empty or missing: the Pictures folder
        QString message;           // one line saying what the file is for
        QStringList mimeTypes;     // the types offered, in order, e.g. "image/png"; empty: any file
        QWidget *opener = nullptr; // the widget that asks; null: the active window
    };

    virtual ~OpenDialog() = default;

    // Asks in front of every window of ours (see fileDialogs::ask) for one existing file (never a
    // folder), and returns its path; none when dismissed.
    virtual std::optional<QString> ask(const Request &request) = 0;

    static OpenDialog &shared();
    // Null restores the system dialog.
    static void setSharedForTesting(std::shared_ptr<OpenDialog> dialog);
};

} // namespace vintrel
