#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

namespace vintrel {

// Tesseract reads the plain upright stroke of a sans-serif capital I as a vertical bar "|"
// ("| would like a cup of coffee"). In print the two differ by where they end: a bar reaches
// below the baseline, a letter stands on it. These functions tell them apart on the image.
namespace barLetters {

// One symbol of a recognised line: its text, its box in the image's pixels, and whether it
// begins a word.
struct Symbol {
    QString text;
    QRect box;
    bool startsWord = false;
};

// `line`, the engine's text of one line, with each "|" whose stroke stands on the line's
// baseline read as a letter: "I" where it begins a word, "l" inside one. Bars that reach below
// the baseline stay. The baseline is where the line's letters without descenders end, measured
// on `grey` (8 bits a pixel, dark text on light or light on dark). A line without such letters,
// without contrast, or whose "|" symbols do not match its text is returned as it is. Pure.
QString mended(const QString &line, const std::vector<Symbol> &symbols, const QImage &grey);

} // namespace barLetters

} // namespace vintrel
