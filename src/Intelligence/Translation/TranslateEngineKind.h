#pragma once

#include "Foundation/EnumTable.h"

#include <QString>

namespace vintrel {

// The three translation engines, stored by their raw text under "translateEngine". "apple" is
// the system engine, which on this platform is Apertium.
enum class TranslateEngineKind { cloud, apple, localModel };

template <> struct EnumTable<TranslateEngineKind> {
    static constexpr std::array<EnumCase<TranslateEngineKind>, 3> cases{{
        {TranslateEngineKind::cloud, "cloud", "Translate API"},
        {TranslateEngineKind::apple, "apple", "On this computer"},
        {TranslateEngineKind::localModel, "localModel", "Installed on-device model"},
    }};
};

// The engine's name in lists and in the panel's subtitle.
QString engineLabel(TranslateEngineKind engine);
// One sentence on what the engine is and what it needs.
QString engineDetail(TranslateEngineKind engine);

} // namespace vintrel
