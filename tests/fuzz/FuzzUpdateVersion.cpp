// Version texts from the update feed: comparing them is a total order, so no pair of versions
// can make the program offer an update and then call the result older.
#include "FuzzSupport.h"
#include "Update/UpdateVersion.h"

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Three versions, one a line.
    const QStringList lines = QString::fromUtf8(fuzz::bytesOf(data, size)).split(u'\n');
    if (lines.size() != 3)
        return 0;
    const QString &a = lines[0];
    const QString &b = lines[1];
    const QString &c = lines[2];
    const auto compare = updateversion::compare;
    FUZZ_CHECK(compare(a, a) == 0);
    FUZZ_CHECK(compare(a, b) == -compare(b, a));
    if (compare(a, b) >= 0 && compare(b, c) >= 0)
        FUZZ_CHECK(compare(a, c) >= 0);
    if (compare(a, b) == 0)
        FUZZ_CHECK(compare(a, c) == compare(b, c));
    return 0;
}
