// The stored frame style: whatever decodes encodes again and decodes to the same style, and
// clamping brings every number into range once and for all.
#include "FuzzSupport.h"
#include "Rendering/FrameStyleJson.h"

#include <cmath>

using namespace vintrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto decoded = frameStyleJson::decode(fuzz::bytesOf(data, size));
    if (!decoded)
        return 0;
    const FrameStyle &style = decoded.value();
    const auto encoded = frameStyleJson::encode(style);
    FUZZ_CHECK(encoded.ok());
    const auto again = frameStyleJson::decode(encoded.value());
    FUZZ_CHECK(again.ok() && again.value() == style);

    const FrameStyle clamped = style.clamped();
    FUZZ_CHECK(clamped.clamped() == clamped);
    for (const double number :
         {clamped.padding, clamped.cornerRadius, clamped.borderThickness, clamped.shadowBlur,
          clamped.shadowY, clamped.shadowOpacity, clamped.backgroundBlur, clamped.backgroundNoise})
        FUZZ_CHECK(std::isfinite(number) && number >= 0);
    FUZZ_CHECK(clamped.shadowOpacity <= 1 && clamped.backgroundBlur <= 1 &&
               clamped.backgroundNoise <= 1);
    return 0;
}
