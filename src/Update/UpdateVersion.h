#pragma once

#include <QString>

namespace vintrel::updateversion {

// Compares two dot-separated version texts: 1 when `a` is newer, -1 when older, 0 when equal.
//
// Empty pieces are dropped ("1..2" is 1.2). A piece's leading digits, after an optional sign,
// are its number and the rest its suffix; a missing piece is 0. Pieces are compared by number
// first; on equal numbers a piece without a suffix ranks above one with a suffix, and two
// suffixes compare as text. So 1.4 equals 1.4.0, 1.10 is newer than 1.9, and 2.0-beta is older
// than 2.0. Numbers of any length compare exactly.
int compare(const QString &a, const QString &b);

} // namespace vintrel::updateversion
