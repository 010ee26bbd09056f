#include "Intelligence/Recognition/OCRService.h"

#include "Foundation/Background.h"
#include "Foundation/SerialQueue.h"
#include "Intelligence/Recognition/TesseractRecognizer.h"

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <stop_token>

namespace vintrel {

namespace {

// The one recognition worker of the program: one image at a time, in the order asked.
struct RecognitionWorker {
    TesseractRecognizer recognizer;
    SerialQueue queue{QStringLiteral("app.pelto.capture.ocr")};
    // Set as the application object goes: images still queued are skipped and the one being
    // read stops at its next word.
    std::atomic<bool> quitting{false};

    // Never destroyed: Tesseract keeps its dictionaries in a static cache of its own that
    // the exit handlers may free first, and ending the engine after that reads freed memory.
    static RecognitionWorker &shared()
    {
        static auto *const worker = [] {
            auto *made = new RecognitionWorker;
            qAddPostRoutine(&waitUntilIdle);
            return made;
        }();
        return *worker;
    }

    // For the same reason the quit waits until the worker has let go of the engine: the exit
    // handlers free that cache and Tesseract's parameter tables, and an engine still being
    // made or reading beside them frees and reads the same memory, which breaks the heap on
    // the way out.
    static void waitUntilIdle()
    {
        RecognitionWorker &worker = shared();
        worker.quitting = true;
        worker.queue.drain();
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
        [image](const std::stop_token &stop) -> Result<std::vector<OCRHit>, OCRError> {
            RecognitionWorker &worker = RecognitionWorker::shared();
            // Nobody hears the answer once the asker or the application is gone.
            const std::function<bool()> calledOff = [&] {
                return stop.stop_requested() || worker.quitting;
            };
            Result<std::vector<OCRHit>, OCRError> found = worker.recognizer.lines(image, calledOff);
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
