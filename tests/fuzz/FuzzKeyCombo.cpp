// Stored key combinations: exactly eight bytes read as a combination, which writes back the same
// eight bytes; anything else reads as none.
#include "App/KeyCombo.h"
#include "FuzzSupport.h"

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const std::optional<KeyCombo> combo = KeyCombo::fromStoredBytes(bytes);
    FUZZ_CHECK(combo.has_value() == (size == 8));
    if (combo)
        FUZZ_CHECK(combo->storedBytes() == bytes);
    return 0;
}
