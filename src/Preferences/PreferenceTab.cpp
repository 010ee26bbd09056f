/*
 * Maps each tab to its raw id, its translated title, its symbol name and its position in the bar,
 * all read from the EnumTable cases.
 */
#include "Preferences/PreferenceTab.h"

#include <QCoreApplication>

namespace vintrel::preferenceTabs {

std::optional<PreferenceTab> fromId(const QString &id)
{
    return enumFromRaw<PreferenceTab>(id);
}

QString id(PreferenceTab tab)
{
    return rawText(tab);
}

QString title(PreferenceTab tab)
{
    const std::string_view label = entryOf(tab).label;
    // The table's label is translated in the "PreferenceTab" context; for example, "Translate" for
    // the translate tab.
    return QCoreApplication::translate("PreferenceTab",
                                       QByteArray(label.data(), qsizetype(label.size())));
}

QString systemImage(PreferenceTab tab)
{
    const std::string_view symbol = entryOf(tab).symbol;
    return QString::fromLatin1(symbol.data(), qsizetype(symbol.size()));
}

int rank(PreferenceTab tab)
{
    const auto tabs = allCases<PreferenceTab>();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // A linear search in table order: translate is found at index 4. A tab not in the table
        // yields 0.
        if (tabs[i] == tab)
            return int(i);
    }
    return 0;
}

} // namespace vintrel::preferenceTabs
