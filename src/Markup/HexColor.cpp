#include "Markup/HexColor.h"

#include <QRgba64>

namespace vintrel {

namespace {

bool keepsAtEdge(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// 16-bit channel to the 8-bit value of channel × 255 truncated: c/65535 × 255 = c/257.
int truncatedByte(quint16 channel)
{
    return channel / 257;
}

} // namespace

QColor colorFromPeltoHex(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && !keepsAtEdge(text.at(first)))
        ++first;
    while (last > first && !keepsAtEdge(text.at(last - 1)))
        --last;

    const QColor red = QColor::fromRgb(255, 0, 0);
    if (last - first != 6)
        return red;
    quint32 value = 0;
    for (qsizetype i = first; i < last; ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            return red;
        value = value * 16 + quint32(digit);
    }
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString peltoHex(const QColor &color)
{
    const QRgba64 rgb = color.toRgb().rgba64();
    return QStringLiteral("#%1%2%3")
        .arg(truncatedByte(rgb.red()), 2, 16, QLatin1Char('0'))
        .arg(truncatedByte(rgb.green()), 2, 16, QLatin1Char('0'))
        .arg(truncatedByte(rgb.blue()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

const QColor &peltoInk()
{
    static const QColor ink = colorFromPeltoHex(QStringLiteral("#FE0000"));
    return ink;
}

} // namespace vintrel
