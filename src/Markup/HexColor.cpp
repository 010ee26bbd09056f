/*
 * Reads and writes the stored colour text. Reading trims code points that are neither letters,
 * digits nor marks from both ends. It then needs exactly six hex digits and falls back to opaque
 * red otherwise. Writing reads the colour at 16 bits per channel and truncates each channel to 8.
 */
#include "Markup/HexColor.h"

#include <QRgba64>

namespace vintrel {

namespace {

// Judged per code point, so a letter beyond the Basic Multilingual Plane stays as well.
bool keepsAtEdge(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The value of one hex digit in either case, or -1 for anything else.
int hexDigit(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return int(c - U'0');
    if (c >= U'a' && c <= U'f')
        return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return int(c - U'A') + 10;
    return -1;
}

// 16-bit channel to the 8-bit value of channel × 255 truncated: c/65535 × 255 = c/257.
int truncatedByte(quint16 channel)
{
    // For example, 65535 / 257 = 255 and 32896 / 257 = 128.
    return channel / 257;
}

} // namespace

QColor colorFromPeltoHex(const QString &text)
{
    // Code points, not UTF-16 units, so a surrogate pair counts as one element toward the six.
    const QList<uint> code = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = code.size();
    while (first < last && !keepsAtEdge(code.at(first)))
        ++first;
    while (last > first && !keepsAtEdge(code.at(last - 1)))
        --last;

    const QColor red = QColor::fromRgb(255, 0, 0);
    // The trimmed run must be six long, so "#FE00" fails, and so does "0xFE0000", whose leading
    // "0" survives the trim.
    if (last - first != 6)
        return red;
    quint32 value = 0;
    for (qsizetype i = first; i < last; ++i) {
        const int digit = hexDigit(code.at(i));
        if (digit < 0)
            return red;
        // Six digits fit in 24 bits, so the accumulator cannot overflow.
        value = value * 16 + quint32(digit);
    }
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString peltoHex(const QColor &color)
{
    // toRgb comes first, so a colour held in another spec is converted before its channels are
    // read.
    const QRgba64 rgb = color.toRgb().rgba64();
    return QStringLiteral("#%1%2%3")
        .arg(truncatedByte(rgb.red()), 2, 16, QLatin1Char('0'))
        .arg(truncatedByte(rgb.green()), 2, 16, QLatin1Char('0'))
        .arg(truncatedByte(rgb.blue()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

const QColor &peltoInk()
{
    // Built once through the same parser, so it equals what the stored text reads back as.
    static const QColor ink = colorFromPeltoHex(QStringLiteral("#FE0000"));
    return ink;
}

} // namespace vintrel
