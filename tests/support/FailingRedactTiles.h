#pragma once

#include "Rendering/RedactTileCache.h"

namespace vintrel::testing {

// A tile cache whose every blur, pixelate and erase tile fails to render, as when memory runs
// out: what a conceal note covers must then never be handed out readable.
class FailingRedactTiles final : public RedactTileCache {
protected:
    std::optional<Image> makeRedactTile(const Image &, const Rect &, bool, double) override
    {
        return std::nullopt;
    }
    std::optional<Image> makeErasePatch(const Image &, const Rect &) override
    {
        return std::nullopt;
    }
};

} // namespace vintrel::testing
