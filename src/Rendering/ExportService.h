#pragma once

#include "Foundation/Files.h"
#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Rendering/ExportError.h"
#include "Rendering/FrameRenderer.h"
#include "Rendering/FrameStyle.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace vintrel {

// Turns a finished capture into the image that copy and save hand out, encodes it, and hands
// it out: to the clipboard, to a new file in a folder, or to a file the user picks; a finished
// recording is saved the same way. Every file is written atomically (Files), so a failure
// never leaves a part of a file or spoils the one it was to replace.
//
// No state of its own: the caller passes what its preferences say; the clipboard, the save
// dialog and the desktop are the shared ones. Composing and encoding (`composed`, `data`,
// `pngData`, `saveToFolder`) are safe on any thread; the clipboard and the dialogs are the GUI
// thread's.
class ExportService {
public:
    // A file format as the caller's preferences name it: the MIME type, the extension without
    // its dot, and the compression quality (0.3 to 1) that lossy types are written at.
    struct FileFormat {
        QString contentType;
        QString fileExtension;
        std::optional<double> quality;
    };

    // What the caller's preferences say about the export image.
    struct ComposeOptions {
        bool applyFrameOnExport = false;
        bool previewFrameInEditor = false;
        FrameRenderer::RenderSettings render{};
    };

    // The image that copy and save hand out: framed when either preference asks for the frame
    // and the style draws a visible backdrop, else the capture with its markup. The style is
    // used as it stands. Fails when a concealed area could not be hidden or no bitmap could be
    // made, so that nothing readable under a conceal note is ever handed out.
    static Result<Image, ExportError> composed(const Image &image,
                                               const std::vector<Annotation> &annotations,
                                               const FrameStyle &style,
                                               const std::vector<ImageOverlay> &overlays,
                                               const ComposeOptions &options);

    // Everything `composed` reads, held by value: taken when an export is asked for and
    // composed later, on another thread, without the edits made meanwhile.
    struct Composition {
        Image image;
        std::vector<Annotation> annotations;
        FrameStyle style;
        std::vector<ImageOverlay> overlays;
        ComposeOptions options;
    };
    static Result<Image, ExportError> composed(const Composition &inputs);

    // The encoded file; none when the image cannot be encoded in that format.
    static std::optional<QByteArray> data(const Image &image, const FileFormat &format);
    static std::optional<QByteArray> pngData(const Image &image);
    // How many pictures have been encoded in this run by `pngData` and the saves, counting
    // each encode once however many callers shared it; for benchmarks and tests.
    static int encodeCount();
    // Drops the encoded files kept for sharing, once their pictures have been delivered and
    // the program has gone quiet; an encode in flight still reaches the callers that wait.
    static void forgetEncodings();

    // Puts the image on the clipboard as image/png only. Returns whether the clipboard now
    // holds it; when encoding fails the clipboard is left as it was.
    static bool copyPNG(const Image &image);

    // Writes the image into `folder` (created when missing) under a new name that never
    // replaces a file: the base name from the suggestion, numbered when taken. The file appears
    // under that name only when complete (files::publishNew), and temporary files a killed
    // earlier save left in the folder are removed first.
    static Result<QString, ExportError> saveToFolder(const Image &image, const FileFormat &format,
                                                     const QString &folder,
                                                     const std::optional<QString> &suggestedName);
    // Asks where to save, starting in `folder`, and writes the image there atomically.
    static Result<QString, ExportError> saveAs(const Image &image, const FileFormat &format,
                                               const QString &folder,
                                               const std::optional<QString> &suggestedName);
    // Opens the folder in the file manager, creating it first; errors are ignored.
    static void revealScreenshotsFolder(const QString &folder);

    // Asks where to save a finished recording and copies it there with files::copyAtomically:
    // an existing file is replaced only once the copy is complete on disk, and keeps its mode;
    // the recording itself stays where it was. Refuses the recording's own file.
    static Result<QString, ExportError> saveVideo(const QString &sourcePath);

    // A name safe for a file, from a suggested title, or the product name and the time.
    static QString fileBaseName(const std::optional<QString> &suggestion);
    // The local time as "yyyy-MM-dd 'at' HH.mm.ss".
    static QString timestamp();
    // `name.ext` for n = 1, else `name-n.ext`, the name cut to fit the file system.
    static QString numberedFileName(const QString &name, qint64 n, const QString &ext);
    // Reserves a new file in `folder` by creating it exclusively: `name.ext`, or when that is
    // taken `name-2.ext`, `name-3.ext` and so on. Each name is cut to fit the file system.
    static Result<QString, FileError> uniqueURL(const QString &folder, const QString &name,
                                                const QString &ext);

    // The longest file name, in UTF-8 bytes, that the file system takes.
    static constexpr int maxFileNameBytes = 255;
};

} // namespace vintrel
