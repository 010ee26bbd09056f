#pragma once

#include <QString>

namespace vintrel {

// Why an export did not happen, with the message the status line shows.
struct ExportError {
    enum class Kind {
        encodingFailed, // "Could not encode the image."
        cancelled,      // the save dialog was dismissed; callers show nothing
        renderFailed,   // a concealed area could not be hidden, so nothing was handed out
        sameFile,       // a recording cannot be saved over its own file
        fileSystem,     // the file system's own message
    };
    Kind kind;
    QString text;

    const QString &message() const { return text; }

    static ExportError encodingFailed();
    static ExportError cancelled();
    static ExportError renderFailed();
    static ExportError sameFile();
    static ExportError fileSystem(const QString &message);

    // Two errors are equal when their kinds are.
    friend bool operator==(const ExportError &a, const ExportError &b) { return a.kind == b.kind; }
};

} // namespace vintrel
