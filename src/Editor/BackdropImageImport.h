#pragma once

#include "Foundation/Result.h"

#include <QString>
#include <QStringList>

namespace vintrel {

// Why an imported backdrop picture was not taken. The style and the folder are unchanged.
struct BackdropImportError {
    enum class Kind {
        unreadable,  // the chosen file could not be read, or is larger than maxFileBytes
        notAnImage,  // it does not decode as one of the offered formats within the limits
        writeFailed, // the copy could not be written into the backdrop folder
    };
    Kind kind;
    QString detail; // the system's reason, for the log; may be empty

    // "Couldn’t copy backdrop image", the status line's text.
    QString message() const;
    // The message and why, for the notice the user reads: "Couldn’t copy backdrop image —
    // “…/Backdrop” is a file, not a folder".
    QString notice() const;
    friend bool operator==(const BackdropImportError &a, const BackdropImportError &b)
    {
        return a.kind == b.kind;
    }
};

// Copies a picture the user chose into the backdrop images folder as "custom." and the
// chosen file's extension (letter case kept), or "custom.png" when it has none. The file is
// read once and must decode through backdropImage (its formats, recognised by content, and its
// size limits), and those same bytes are written to a temporary file in the folder and renamed over
// the target, so a failed import never harms the picture already there. Choosing the file that
// already is the target leaves it untouched.
//
// Blocking file work: call it off the GUI thread. Safe from any thread.
namespace backdropImageImport {

// The types the open dialog offers, in order: PNG, JPEG, HEIC, WebP and TIFF.
QStringList offeredMimeTypes();

// "custom." followed by the extension of `sourcePath`, or "custom.png" without one.
QString targetName(const QString &sourcePath);

// Imports `sourcePath` into `folder` (created when missing) and returns the name it has
// there.
[[nodiscard]] Result<QString, BackdropImportError> importImage(const QString &sourcePath,
                                                               const QString &folder);

} // namespace backdropImageImport
} // namespace vintrel
