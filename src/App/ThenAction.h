#pragma once

#include "Foundation/EnumTable.h"

namespace vintrel {

// An action to run after a capture, as a URL's `then` list names it; run in list order.
// Stored by raw text, matched exactly (letter case included).
enum class ThenAction { copy, save, saveAs, edit, pin, thumbnail };

template <> struct EnumTable<ThenAction> {
    static constexpr std::array<EnumCase<ThenAction>, 6> cases{{
        {ThenAction::copy, "copy"},
        {ThenAction::save, "save"},
        {ThenAction::saveAs, "saveAs"},
        {ThenAction::edit, "edit"},
        {ThenAction::pin, "pin"},
        {ThenAction::thumbnail, "thumbnail"},
    }};
};

} // namespace vintrel
