/*
 * Checks, for each error type, that its message sends its own sentence through the translator
 * under that type's context, while paths, system reasons, numbers, names and library words are put
 * in untranslated. MarkingTranslator wraps each text it translates in « », and ScopedTranslator
 * keeps it installed for the test's scope. Each case builds its message lazily, once the
 * translator is in place, and compares it with the expected sentence wrapped by marked(). A
 * message translated in two layers, as MediaError's is, shows nested marks.
 */
#include "Capture/CaptureError.h"
#include "Capture/ScrollingCaptureError.h"
#include "Editor/BackdropImageImport.h"
#include "Foundation/Brand.h"
#include "Foundation/Files.h"
#include "Foundation/Json.h"
#include "Intelligence/Model/LocalAIError.h"
#include "Intelligence/PeltoAIError.h"
#include "Intelligence/Recognition/KeychainStore.h"
#include "Intelligence/Recognition/OCRService.h"
#include "Intelligence/Translation/TranslateError.h"
#include "Platform/Apertium.h"
#include "Platform/MediaError.h"
#include "Platform/SingleInstance.h"
#include "Platform/X11DisplayServer.h"
#include "Recording/RecordingError.h"
#include "Rendering/ExportError.h"
#include "Update/UpdateError.h"
#include "Update/UpdateInstallError.h"
#include "support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using namespace vintrel;

namespace {

// Answers every text of the error contexts wrapped in « », so a test can see which parts of a
// message went through translation and which were put in as they came.
class MarkingTranslator : public QTranslator {
public:
    explicit MarkingTranslator(std::set<std::string> contexts) : m_contexts(std::move(contexts)) {}
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // Any other context, or none, gets a null QString, which the application takes as "no
        // translation here", so the source text is used as it stands.
        if (!context || !m_contexts.count(context))
            return {};
        // The marks go around the source text before any .arg() fill, so "Could not write “%1”:
        // %2" becomes "«Could not write “%1”: %2»" and the inserted path and reason end up inside
        // the marks, themselves unmarked.
        return QStringLiteral("«%1»").arg(QString::fromUtf8(sourceText));
    }
    // No catalogue is ever loaded, so this reports content itself; otherwise the translator would
    // count as empty.
    bool isEmpty() const override { return false; }

private:
    // Only these context names are marked; a type whose context is missing here keeps its plain
    // text.
    std::set<std::string> m_contexts;
};

// Installs a translator for the length of a scope.
class ScopedTranslator {
public:
    // The caller owns the translator, which must outlive this guard.
    explicit ScopedTranslator(QTranslator &translator) : m_translator(translator)
    {
        QCoreApplication::installTranslator(&m_translator);
    }
    // Removing it on scope exit keeps later tests from seeing marked texts; copying is deleted so
    // the translator is removed exactly once.
    ~ScopedTranslator() { QCoreApplication::removeTranslator(&m_translator); }
    ScopedTranslator(const ScopedTranslator &) = delete;
    ScopedTranslator &operator=(const ScopedTranslator &) = delete;

private:
    QTranslator &m_translator;
};

// The expected form of one translated text; calling it twice gives a text translated twice.
QString marked(const QString &text)
{
    return QStringLiteral("«") + text + QStringLiteral("»");
}

} // namespace

TEST(ErrorTranslation, EveryErrorTypeTranslatesItsOwnTextsAndInsertsOutsideTextsAsTheyAre)
{
    // Every context whose cases expect marks must be listed here, or that case's message comes
    // back unmarked and fails.
    MarkingTranslator translator(
        {"FileError", "JsonError", "PlatformError", "CaptureError", "ScrollingCaptureError",
         "MediaError", "SingleInstanceError", "ApertiumError", "BackdropImportError", "ExportError",
         "UpdateError", "UpdateInstallError", "PeltoAIError", "TranslateError", "LocalAIError",
         "OCRError", "KeychainStoreError"});
    const ScopedTranslator installed(translator);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The "missing" folder is never created, so writing there fails with ENOENT, whose system text
    // goes into the expected message unmarked.
    const QString unwritable = dir.filePath(QStringLiteral("missing/notes.txt"));

    struct Case {
        const char *type;
        std::function<QString()> message; // made once the translator is in place
        QString expected;
    };
    const Case cases[] = {
        // The path and the system's reason come from outside.
        {"FileError", [&] { return files::writeAtomically(unwritable, "x").error().message(); },
         marked(QStringLiteral("Could not write “%1”: %2")
                    .arg(unwritable, QString::fromLocal8Bit(strerror(ENOENT))))},
        {"JsonError",
         [] {
             // "many" is a string, so readInt on "count" fails and names the key in its message.
             const auto object = json::parse(R"({"count":"many"})");
             return json::readInt(object.value(), "count").error().message();
         },
         marked(QStringLiteral("count: not a number"))},
        // The display name comes from the environment.
        {"PlatformError",
         [] {
             // DISPLAY is set and WAYLAND_DISPLAY cleared only while this lambda runs; the
             // expected text relies on the grab failing to open :4711 and quoting that name.
             const ScopedEnvironment display("DISPLAY", ":4711");
             const ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
             X11DisplayServer server;
             return server.grabArea(Rect(0, 0, 10, 10), false).error().message();
         },
         marked(QStringLiteral("The X display :4711 could not be opened."))},
        {"CaptureError", [] { return CaptureError::windowHidden().message(); },
         marked(QStringLiteral("The window is minimised or hidden, so it cannot be captured. "
                               "Show it, then try again."))},
        {"ScrollingCaptureError", [] { return ScrollingCaptureError::noScroll().message(); },
         marked(QStringLiteral("The page did not scroll. Try reverse scroll in Settings."))},
        // The media library's words go into a template of their own, around the sentence.
        {"MediaError",
         [] {
             // The inner marks are the translated sentence and the outer ones the translated
             // template; the library's "Invalid data" sits inside the outer marks, unmarked.
             return MediaError(MediaError::Kind::decodeFailed, QStringLiteral("Invalid data"))
                 .message();
         },
         marked(marked(QStringLiteral("The video file is damaged or not a movie.")) +
                QStringLiteral(" (Invalid data)"))},
        {"SingleInstanceError",
         [] {
             // The reason "Connection refused" is appended after the colon, untranslated.
             return SingleInstanceError{SingleInstanceError::Kind::notDelivered,
                                        QStringLiteral("Connection refused")}
                 .message();
         },
         marked(QStringLiteral("The running Vintrel did not answer: Connection refused"))},
        {"ApertiumError",
         [] {
             // The detail "killed" is absent from the expected text, so the timedOut message
             // leaves it out.
             return ApertiumError{ApertiumError::Kind::timedOut, QStringLiteral("killed")}
                 .message();
         },
         marked(QStringLiteral("Apertium did not finish the translation in time."))},
        {"BackdropImportError",
         [] {
             // An empty detail; the expected text is the sentence alone.
             return BackdropImportError{BackdropImportError::Kind::notAnImage, {}}.message();
         },
         marked(QStringLiteral("Couldn’t copy backdrop image"))},
        {"ExportError", [] { return ExportError::sameFile().message(); },
         marked(QStringLiteral("The recording cannot be saved over itself."))},
        {"UpdateError",
         [] { return UpdateError::networkFailed(QStringLiteral("Host not found")).message(); },
         marked(QStringLiteral("The update server could not be reached: Host not found"))},
        {"UpdateInstallError",
         [] { return UpdateInstallError::make(UpdateInstallError::Kind::missingApp).message(); },
         marked(QStringLiteral("The update does not contain %1.").arg(Brand::displayName()))},
        // Borrows the capture error's text.
        {"RecordingError", [] { return RecordingError::exportFailed().message(); },
         marked(QStringLiteral(
             "Video export didn't finish — the recording may be incomplete or corrupt."))},
        {"PeltoAIError", [] { return PeltoAIError::unreachableError().message(); },
         marked(QStringLiteral("Could not reach the on-device AI service."))},
        // A number inside the sentence, not a sentence in pieces.
        {"TranslateError", [] { return TranslateError::segmentTooLongError(5000).message(); },
         marked(QStringLiteral(
             "That selection is longer than the 5000-character translation limit."))},
        {"LocalAIError",
         [] { return LocalAIError::wrongSize(QStringLiteral("model.gguf")).message(); },
         marked(QStringLiteral("“model.gguf” did not arrive at its expected size. Try again."))},
        {"OCRError",
         [] {
             // The detail lands before the closing full stop, which belongs to the translated
             // template.
             return OCRError{OCRError::Kind::unavailable, QStringLiteral("no language data")}
                 .message();
         },
         marked(QStringLiteral("Text recognition is not available: no language data."))},
        // The operation picks a whole sentence; the keyring's words are put in as they are.
        {"KeychainStoreError",
         [] {
             // The status 3 does not appear in the expected text; only the operation "save" and
             // the keyring's words shape it.
             return KeychainStoreError{KeychainStoreError::Kind::unexpectedStatus,
                                       QStringLiteral("save"), 3,
                                       QStringLiteral("The collection is locked")}
                 .message();
         },
         marked(QStringLiteral("Keyring save failed: The collection is locked."))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // message() runs here, with the translator installed; SCOPED_TRACE names the failing type.
        EXPECT_EQ(c.message().toStdString(), c.expected.toStdString());
    }
}
