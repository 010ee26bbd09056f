#pragma once

#include "Foundation/EnumTable.h"

#include <QString>

#include <optional>

namespace vintrel {

// The seven tabs of the settings window, in the order of the tab bar. The raw values are what
// `vintrel://settings?tab=…` and every caller of the settings window name a tab by; they match
// exactly, letter case included.
enum class PreferenceTab { general, capture, intelligence, shortcuts, translate, advanced, about };

template <> struct EnumTable<PreferenceTab> {
    static constexpr std::array<EnumCase<PreferenceTab>, 7> cases{{
        {PreferenceTab::general, "general", "General", "gearshape"},
        {PreferenceTab::capture, "capture", "Capture", "camera.viewfinder"},
        {PreferenceTab::intelligence, "intelligence", "Intelligence", "sparkles"},
        {PreferenceTab::shortcuts, "shortcuts", "Shortcuts", "keyboard"},
        {PreferenceTab::translate, "translate", "Translate", "character.book.closed"},
        {PreferenceTab::advanced, "advanced", "Advanced", "slider.horizontal.3"},
        {PreferenceTab::about, "about", "About", "info.circle"},
    }};
};

namespace preferenceTabs {

// The tab whose raw value is exactly `id` (no trimming, case-sensitive); none for any other.
std::optional<PreferenceTab> fromId(const QString &id);
QString id(PreferenceTab tab);
QString title(PreferenceTab tab);
// The symbol name (peltoSymbols) of the tab's button.
QString systemImage(PreferenceTab tab);
// The position in the tab bar, 0 to 6; pages slide towards the higher rank.
int rank(PreferenceTab tab);

} // namespace preferenceTabs

} // namespace vintrel
