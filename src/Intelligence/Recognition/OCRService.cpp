#include "Intelligence/Recognition/OCRService.h"

#include "Foundation/Background.h"
#include "Foundation/SerialQueue.h"
#include "Intelligence/Recognition/TesseractRecognizer.h"

#include <QCoreApplication>

namespace vintrel {

namespace {

// The one recognition worker of the program: one image at a time, in the order asked.
struct RecognitionWorker {
    TesseractRecognizer recognizer;
    SerialQueue queue{QStringLiteral("app.pelto.capture.ocr")};

    // Never destroyed: Tesseract keeps its dictionaries in a static cache of its own that
    // the exit handlers may free first, and ending the engine after that reads freed memory.
    static RecognitionWorker &shared()
    {
        static auto *const worker = new RecognitionWorker;
        return *worker;
    }
};

} // namespace

QString OCRError::message() const
{
    switch (kind) {
    case Kind::unavailable:
        return QCoreApplication::translate("OCRError", "Text recognition is not available: %1.")
            .arg(detail);
    case Kind::failed:
        break;
    }
    return QCoreApplication::translate("OCRError", "Text recognition failed: %1.").arg(detail);
}

void OCRService::hits(const Image &image, QObject *context, HitsHandler done)
{
    if (!context)
        return; // nobody to hear the answer
    // An image whose asker is gone by its turn is skipped, not read for nobody.
    background::run(
        RecognitionWorker::shared().queue, context,
        [image]() -> Result<std::vector<OCRHit>, OCRError> {
            Result<std::vector<OCRHit>, OCRError> found =
                RecognitionWorker::shared().recognizer.lines(image);
            if (found)
                found = readingOrder(std::move(found).value());
            return found;
        },
        std::move(done));
}

void OCRService::recognize(const Image &image, QObject *context, TextHandler done)
{
    hits(image, context, [done = std::move(done)](Result<std::vector<OCRHit>, OCRError> found) {
        if (!found)
            done(found.error());
        else
            done(structuredText(*found));
    });
}

} // namespace vintrel
