#pragma once

#include "Foundation/Result.h"
#include "Platform/MediaError.h"

#include <QString>

namespace vintrel {

// MP4 files written in fragments, which stay playable up to their last fragment when the
// writer dies part-way, and are made whole once the writing ends.
namespace fragmentedMovie {

// Rewrites the MP4 at `path` as one whole, unfragmented MP4 with a single index at its end:
// the same packets with the same times and edit lists, nothing encoded again. The new file
// takes the old one's place atomically, so `path` holds either movie, never a part of one;
// on failure it stays as it was.
Result<Done, MediaError> makeWhole(const QString &path);

// Cuts the MP4 at `path`, whose writing failed part-way through a fragment (a full disk), back
// to the end of its last whole fragment: it then plays to there without damage, and claims no
// pictures it does not hold. A file that ends with a whole fragment is left as it is. The
// number of whole fragments the file keeps: none when the disk filled before the first was.
Result<int, MediaError> cutToWholeFragments(const QString &path);

} // namespace fragmentedMovie

} // namespace vintrel
