#pragma once

#include "Foundation/Files.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Rendering/ExportError.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vintrel {

// Turns a finished capture into the image that copy and save hand out, and writes it to the
// clipboard or to a file. No state of its own: preferences are read at each call.
class ExportService {
public:
    // A file format as the caller's preferences name it: the MIME type, the extension without
    // its dot, and the compression quality (0.3 to 1) that lossy types are written at.
    struct FileFormat {
        QString contentType;
        QString fileExtension;
        std::optional<double> quality;
    };

    // The encoded file; none when the image cannot be encoded in that format.
    static std::optional<QByteArray> data(const Image &image, const FileFormat &format);
    static std::optional<QByteArray> pngData(const Image &image);

    // Puts the image on the clipboard as image/png only. Returns whether the clipboard now
    // holds it; when encoding fails the clipboard is left as it was.
    static bool copyPNG(const Image &image);

    // Writes the image into `folder` (created when missing) under a new name that never
    // replaces a file: the base name from the suggestion, numbered when taken.
    static Result<QString, ExportError> saveToFolder(const Image &image, const FileFormat &format,
                                                     const QString &folder,
                                                     const std::optional<QString> &suggestedName);
    // Asks where to save, starting in `folder`, and writes the image there atomically.
    static Result<QString, ExportError> saveAs(const Image &image, const FileFormat &format,
                                               const QString &folder,
                                               const std::optional<QString> &suggestedName);
    // Opens the folder in the file manager, creating it first; errors are ignored.
    static void revealScreenshotsFolder(const QString &folder);

    // Asks where to save a finished recording and copies it there. The copy goes to a
    // temporary file beside the target and is renamed over it, so an existing file is only
    // replaced once the new one is complete; the recording itself stays where it was.
    static Result<QString, ExportError> saveVideo(const QString &sourcePath);

    // A name safe for a file, from a suggested title, or the product name and the time.
    static QString fileBaseName(const std::optional<QString> &suggestion);
    // The local time as "yyyy-MM-dd 'at' HH.mm.ss".
    static QString timestamp();
    // Reserves a new file in `folder` by creating it exclusively: `name.ext`, or when that is
    // taken `name-2.ext`, `name-3.ext` and so on. Each name is cut to fit the file system.
    static Result<QString, FileError> uniqueURL(const QString &folder, const QString &name,
                                                const QString &ext);

    // The longest file name, in UTF-8 bytes, that the file system takes.
    static constexpr int maxFileNameBytes = 255;
};

} // namespace vintrel
