#pragma once

#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Intelligence/Recognition/OCRHit.h"

#include <QString>

#include <functional>
#include <vector>

class QObject;

namespace vintrel {

// Why text recognition failed. "No text" is not a failure: it is the empty string.
struct OCRError {
    enum class Kind {
        unavailable, // the engine or its language data cannot be loaded
        failed,      // the engine could not read this image
    };
    Kind kind;
    QString detail;

    QString message() const;
    friend bool operator==(const OCRError &a, const OCRError &b) { return a.kind == b.kind; }
};

// Reads text and QR codes out of images, on this machine. Text recognition runs on the one
// recognition worker, one image at a time for the whole program, with an engine that is made
// on first use and kept warm; QR detection runs on the caller's thread.
class OCRService {
public:
    OCRService() = delete;

    using TextHandler = std::function<void(Result<QString, OCRError>)>;
    using HitsHandler = std::function<void(Result<std::vector<OCRHit>, OCRError>)>;

    // The laid-out text of the image (structuredText of its hits); "" when there is none, and
    // for a null image. `done` runs once on `context`'s thread, and never when `context` is
    // destroyed first (an image whose context is gone by its turn is not read at all). Call
    // from a thread with an event loop.
    static void recognize(const Image &image, QObject *context, TextHandler done);
    // The image's lines in reading order (readingOrder), boxes in the image's points.
    static void hits(const Image &image, QObject *context, HitsHandler done);

    // Reading order: the higher line first when two midpoints are more than 10 points apart
    // vertically, else the one further left. The rule is not transitive, so the sort is a
    // stable merge sort, which gives a permutation of its input whatever the rule says.
    static std::vector<OCRHit> readingOrder(std::vector<OCRHit> hits);

    // One text for the lines, laid out like the screen: lines side by side joined by spaces
    // for their gaps, indents from the leftmost text, an empty line for a wide vertical gap.
    // Pure; "" for no hits.
    static QString structuredText(const std::vector<OCRHit> &hits);

    // The text payloads of the QR codes in the image, in the detector's order: not trimmed,
    // not de-duplicated; codes without a text payload and other symbologies are left out.
    // Never fails; any thread, several at once.
    static std::vector<QString> qrCodes(const Image &image);
};

} // namespace vintrel
