#include "Intelligence/Recognition/TesseractRecognizer.h"

#include "Intelligence/Recognition/BarLetters.h"

#include <QCoreApplication>
#include <QImage>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstdint>

#include <dlfcn.h>

namespace vintrel {

namespace {

// Tesseract refuses images narrower or lower than this; they hold no readable text anyway.
constexpr int kMinimumSide = 3;

// Grey levels of a premultiplied ARGB32 bitmap laid on white, which is how a transparent
// window edge looks on screen.
QImage greyOnWhite(const QImage &bitmap)
{
    QImage source = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                        ? bitmap
                        : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage grey(source.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < source.height(); ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        std::uint8_t *out = grey.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = in[x];
            const int luma = (qRed(pixel) * 77 + qGreen(pixel) * 150 + qBlue(pixel) * 29) >> 8;
            out[x] = std::uint8_t(std::min(255, luma + 255 - qAlpha(pixel)));
        }
    }
    return grey;
}

// Tesseract's OpenMP threads spin while they wait; on a busy machine that makes one page take
// many times longer than on one thread (a team size written into Tesseract's loops overrides
// a thread count). When Tesseract was built with OpenMP, make its parallel regions inactive,
// so each runs on the calling thread: the recognition worker.
void runOpenMPRegionsOnOneThread()
{
    using SetLevels = void (*)(int);
    if (auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
        set(0);
}

OCRError calledOffError()
{
    return OCRError{OCRError::Kind::failed,
                    QCoreApplication::translate("OCRError", "the reading was called off")};
}

bool isCalledOff(const std::function<bool()> &calledOff)
{
    return calledOff && calledOff();
}

struct TextDeleter {
    void operator()(char *text) const { delete[] text; }
};

// The symbols of the line the iterator is at, in reading order, with their boxes in pixels.
std::vector<barLetters::Symbol> symbolsOfLine(const tesseract::ResultIterator &line)
{
    std::vector<barLetters::Symbol> symbols;
    tesseract::ResultIterator symbol(line);
    do {
        const std::unique_ptr<char[], TextDeleter> utf8(symbol.GetUTF8Text(tesseract::RIL_SYMBOL));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!utf8 || !symbol.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
            continue;
        symbols.push_back({QString::fromUtf8(utf8.get()),
                           QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                           symbol.IsAtBeginningOf(tesseract::RIL_WORD)});
    } while (!symbol.IsAtFinalElement(tesseract::RIL_TEXTLINE, tesseract::RIL_SYMBOL) &&
             symbol.Next(tesseract::RIL_SYMBOL));
    return symbols;
}

} // namespace

TesseractRecognizer::TesseractRecognizer() = default;

TesseractRecognizer::~TesseractRecognizer()
{
    if (m_engine)
        m_engine->End();
}

std::string TesseractRecognizer::languageList(const std::vector<std::string> &installed)
{
    std::string list = "eng";
    std::vector<std::string> others;
    for (const std::string &language : installed) {
        if (language != "eng" && language != "osd" && language != "equ" && !language.empty())
            others.push_back(language);
    }
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    for (const std::string &language : others)
        list += "+" + language;
    return list;
}

Result<Done, OCRError> TesseractRecognizer::ensureEngine(const std::function<bool()> &calledOff)
{
    if (m_engine)
        return Done{};
    if (isCalledOff(calledOff))
        return calledOffError();
    runOpenMPRegionsOnOneThread();
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // The engine's progress chatter is not ours to print.
    engine->SetVariable("debug_file", "/dev/null");
    if (engine->Init(nullptr, "eng") != 0) {
        return OCRError{
            OCRError::Kind::unavailable,
            QCoreApplication::translate(
                "OCRError", "the English language data (tesseract-ocr-eng) is missing")};
    }
    std::vector<std::string> installed;
    engine->GetAvailableLanguagesAsVector(&installed);
    const std::string languages = languageList(installed);
    // Loading every installed language takes long; nobody waits for it any more.
    if (languages != "eng" && isCalledOff(calledOff))
        return calledOffError();
    if (languages != "eng" && engine->Init(nullptr, languages.c_str()) != 0) {
        // A broken extra language must not cost English.
        if (engine->Init(nullptr, "eng") != 0)
            return OCRError{
                OCRError::Kind::unavailable,
                QCoreApplication::translate("OCRError", "the language data cannot be loaded")};
    }
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    m_engine = std::move(engine);
    return Done{};
}

Result<std::vector<OCRHit>, OCRError>
TesseractRecognizer::lines(const Image &image, const std::function<bool()> &calledOff)
{
    if (image.isNull() || image.pixelWidth() < kMinimumSide || image.pixelHeight() < kMinimumSide)
        return std::vector<OCRHit>{};
    if (const auto ready = ensureEngine(calledOff); !ready)
        return ready.error();

    const QImage grey = greyOnWhite(image.bitmap());
    const int pixelHeight = grey.height();
    const double xScale = image.size().width / grey.width();
    const double yScale = image.size().height / pixelHeight;

    // The warm engine keeps the last image's results until told otherwise: forget them on
    // every path out.
    struct ClearOnExit {
        tesseract::TessBaseAPI &engine;
        ~ClearOnExit() { engine.Clear(); }
    } clear{*m_engine};

    m_engine->SetImage(grey.constBits(), grey.width(), pixelHeight, 1, int(grey.bytesPerLine()));
    // The engine asks before each word whether to go on.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel_this = const_cast<std::function<bool()> *>(&calledOff);
    monitor.cancel = [](void *asked, int) {
        return isCalledOff(*static_cast<const std::function<bool()> *>(asked));
    };
    const int recognised = m_engine->Recognize(&monitor);
    if (isCalledOff(calledOff))
        return calledOffError();
    if (recognised != 0)
        return OCRError{OCRError::Kind::failed,
                        QCoreApplication::translate("OCRError", "the engine could not read it")};

    std::vector<OCRHit> hits;
    std::unique_ptr<tesseract::ResultIterator> line(m_engine->GetIterator());
    if (!line)
        return hits;
    do {
        if (line->Empty(tesseract::RIL_TEXTLINE))
            continue;
        const std::unique_ptr<char[], TextDeleter> utf8(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
        int left = 0, top = 0, right = 0, bottom = 0;
        if (!utf8 || !line->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            continue;
        // The engine ends a line with a line break, and a paragraph's last line with two.
        QString text = QString::fromUtf8(utf8.get());
        while (text.endsWith(u'\n'))
            text.chop(1);
        if (text.contains(u'|'))
            text = barLetters::mended(text, symbolsOfLine(*line), grey);
        hits.push_back({text, Rect(left * xScale, (pixelHeight - bottom) * yScale,
                                   (right - left) * xScale, (bottom - top) * yScale)});
    } while (line->Next(tesseract::RIL_TEXTLINE));
    return hits;
}

} // namespace vintrel
