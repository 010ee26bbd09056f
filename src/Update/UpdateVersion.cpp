/*
 * Compares versions piece by piece. Each dot-separated piece is parsed into a sign, its
 * significant digits kept as text, and the rest as a suffix. Pieces are compared in order, and a
 * missing one stands for zero. Keeping the digits as text lets numbers of any length compare
 * without overflow.
 */
#include "Update/UpdateVersion.h"

#include <QStringList>

#include <vector>

namespace vintrel::updateversion {

namespace {

struct Piece {
    bool negative = false;
    QString digits; // without leading zeros; empty for zero
    QString suffix;
};

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

Piece parse(const QString &text)
{
    Piece piece;
    qsizetype i = 0;
    // A sign counts only before a digit: "-3" is negative three, while "-rc" and a lone "+" are
    // zero with the whole text as suffix.
    if (text.size() > 1 && (text[0] == u'+' || text[0] == u'-') && isAsciiDigit(text[1])) {
        piece.negative = text[0] == u'-';
        i = 1;
    }
    const qsizetype start = i;
    while (i < text.size() && isAsciiDigit(text[i]))
        ++i;
    // Skipping leading zeros makes "007" give "7" and "000" give an empty string, which is zero.
    qsizetype firstSignificant = start;
    while (firstSignificant < i && text[firstSignificant] == u'0')
        ++firstSignificant;
    piece.digits = text.mid(firstSignificant, i - firstSignificant);
    piece.suffix = text.mid(i); // a piece without digits is 0 with the whole piece as suffix
    if (piece.digits.isEmpty())
        piece.negative = false; // -0 is 0
    return piece;
}

int compareMagnitude(const QString &a, const QString &b)
{
    // Without leading zeros, more digits means a larger number: "10" beats "9" by length, and "19"
    // beats "12" by text.
    if (a.size() != b.size())
        return a.size() > b.size() ? 1 : -1;
    const int order = QString::compare(a, b);
    return order == 0 ? 0 : (order > 0 ? 1 : -1);
}

int compareNumbers(const Piece &a, const Piece &b)
{
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int magnitude = compareMagnitude(a.digits, b.digits);
    // Between two negatives the larger magnitude is the smaller number, so -5 ranks below -3.
    return a.negative ? -magnitude : magnitude;
}

int comparePieces(const Piece &a, const Piece &b)
{
    if (const int order = compareNumbers(a, b))
        return order;
    if (a.suffix == b.suffix)
        return 0;
    if (a.suffix.isEmpty())
        return 1;
    if (b.suffix.isEmpty())
        return -1;
    // Suffixes on equal numbers compare as plain text, so "1.0-rc" is newer than "1.0-beta"
    // because "-r" sorts after "-b".
    return QString::compare(a.suffix, b.suffix) > 0 ? 1 : -1;
}

std::vector<Piece> pieces(const QString &version)
{
    std::vector<Piece> result;
    for (const QString &text : version.split(u'.', Qt::SkipEmptyParts))
        result.push_back(parse(text));
    return result;
}

} // namespace

int compare(const QString &a, const QString &b)
{
    const std::vector<Piece> left = pieces(a);
    const std::vector<Piece> right = pieces(b);
    const std::size_t count = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Piece l = i < left.size() ? left[i] : Piece{};
        const Piece r = i < right.size() ? right[i] : Piece{};
        if (const int order = comparePieces(l, r))
            return order;
    }
    return 0;
}

} // namespace vintrel::updateversion
