#include "Intelligence/Recognition/OCRService.h"

#include "Foundation/SerialQueue.h"
#include "Intelligence/Recognition/TesseractRecognizer.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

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

// Hands `value` to `done` on the context's thread, unless the context is gone by then.
template <typename T>
void postBack(const QPointer<QObject> &context, std::function<void(T)> done, T value)
{
    QObject *receiver = context.data();
    if (!receiver)
        return;
    QMetaObject::invokeMethod(
        receiver,
        [context, done = std::move(done), value = std::move(value)]() mutable {
            if (context)
                done(std::move(value));
        },
        Qt::QueuedConnection);
}

} // namespace

QString OCRError::message() const
{
    switch (kind) {
    case Kind::unavailable:
        return QCoreApplication::translate("OCRService", "Text recognition is not available: %1.")
            .arg(detail);
    case Kind::failed:
        break;
    }
    return QCoreApplication::translate("OCRService", "Text recognition failed: %1.").arg(detail);
}

void OCRService::hits(const Image &image, QObject *context, HitsHandler done)
{
    QPointer<QObject> guard(context);
    RecognitionWorker::shared().queue.async([image, guard, done = std::move(done)]() mutable {
        Result<std::vector<OCRHit>, OCRError> found =
            RecognitionWorker::shared().recognizer.lines(image);
        if (found)
            found = readingOrder(std::move(found).value());
        postBack<Result<std::vector<OCRHit>, OCRError>>(guard, std::move(done), std::move(found));
    });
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
