#pragma once

#include "Foundation/Image.h"
#include "Foundation/Result.h"
#include "Intelligence/Recognition/OCRHit.h"
#include "Intelligence/Recognition/OCRService.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace vintrel {

// The Tesseract engine behind text recognition: made on first use, with English and every
// other installed language but the layout and equation data, and kept warm between images.
// Not thread-safe: one thread (the recognition worker) uses it.
class TesseractRecognizer {
public:
    TesseractRecognizer();
    ~TesseractRecognizer();
    TesseractRecognizer(const TesseractRecognizer &) = delete;
    TesseractRecognizer &operator=(const TesseractRecognizer &) = delete;

    // One hit per text line, in the engine's order: the text without its trailing line break,
    // the box in the image's points with a bottom-left origin. A null or tiny image has no
    // lines. Nothing of an earlier image is ever returned. Once `calledOff` answers true the
    // reading stops at its next word (or before the engine's next language load) with a
    // `failed` error.
    Result<std::vector<OCRHit>, OCRError> lines(const Image &image,
                                                const std::function<bool()> &calledOff = {});

    // "eng" followed by the other installed languages, joined by "+"; "osd" and "equ" are
    // not languages of text.
    static std::string languageList(const std::vector<std::string> &installed);

private:
    Result<Done, OCRError> ensureEngine(const std::function<bool()> &calledOff);

    std::unique_ptr<tesseract::TessBaseAPI> m_engine;
};

} // namespace vintrel
