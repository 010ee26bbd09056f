/*
 * Checks the editor tool enumeration: its raw names in order, which tools draw and map to the
 * annotation kind with the same raw name, and which opens a panel. It also covers single-key
 * shortcuts and the separate digit shortcuts for the ruler, the click-placement and path flags,
 * the hint text, and the split of tools into groups.
 */
#include "Markup/EditorTool.h"

#include <gtest/gtest.h>

#include <map>

using namespace vintrel;

using T = EditorTool;

TEST(EditorTool, RawValuesLabelsAndKinds)
{
    const char *raws[] = {"select",  "crop",      "arrow",     "rectangle", "oval",
                          "line",    "freehand",  "text",      "counter",   "highlight",
                          "conceal", "spotlight", "magnifier", "ruler",     "backdrop"};
    const auto tools = allCases<T>();
    ASSERT_EQ(tools.size(), 15u);
    for (size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(rawValue(tools[i]), raws[i]);
        // Every tool draws except select, crop and backdrop. For the drawing tools, kind() returns
        // an annotation kind whose raw value matches the tool's, and only backdrop opens a panel.
        const bool draws = tools[i] != T::select && tools[i] != T::crop && tools[i] != T::backdrop;
        EXPECT_EQ(isDrawTool(tools[i]), draws) << raws[i];
        if (draws) {
            EXPECT_EQ(rawValue(*kind(tools[i])), raws[i]);
        }
        EXPECT_EQ(opensPanel(tools[i]), tools[i] == T::backdrop);
    }
    // Display labels can differ from raw names, while the mapped kind stays the same.
    EXPECT_EQ(enumLabel(T::highlight), "Highlighter");
    EXPECT_EQ(kind(T::highlight), AnnotationKind::highlight);
    EXPECT_EQ(enumLabel(T::conceal), "Blur/Erase");
    EXPECT_EQ(kind(T::conceal), AnnotationKind::conceal);
    EXPECT_FALSE(enumFromRaw<T>("Select").has_value());
}

TEST(EditorTool, Shortcuts)
{
    const std::map<char16_t, T> expected{
        {u'a', T::arrow},    {u'r', T::rectangle}, {u'o', T::oval},      {u'l', T::line},
        {u'd', T::freehand}, {u't', T::text},      {u'c', T::counter},   {u'h', T::highlight},
        {u'b', T::conceal},  {u's', T::spotlight}, {u'm', T::magnifier}, {u'k', T::backdrop},
    };
    for (const auto &[key, tool] : expected)
        EXPECT_EQ(matchingShortcut(QChar(key)), tool) << char(key);
    // Shortcuts match lowercase letters only, so uppercase letters, unlisted letters, digits and
    // space give none.
    for (const char16_t key : {u'A', u'K', u'x', u'1', u' '})
        EXPECT_FALSE(matchingShortcut(QChar(key)).has_value()) << char(key);
    for (const T tool : {T::select, T::crop, T::ruler})
        EXPECT_FALSE(shortcut(tool).has_value());

    // The ruler has no letter shortcut but answers to the digits 1 and 2 through its own matcher.
    // Neighbouring digits and its would-be letter do not match.
    EXPECT_EQ(matchingRulerShortcut(QChar(u'1')), T::ruler);
    EXPECT_EQ(matchingRulerShortcut(QChar(u'2')), T::ruler);
    for (const char16_t key : {u'0', u'3', u'9', u'r'})
        EXPECT_FALSE(matchingRulerShortcut(QChar(key)).has_value());
}

TEST(EditorTool, FlagsAndGroups)
{
    for (const T tool : allCases<T>()) {
        EXPECT_EQ(placesOnClick(tool), tool == T::text || tool == T::counter);
        EXPECT_EQ(usesPath(tool), tool == T::freehand || tool == T::highlight);
        EXPECT_FALSE(hint(tool).isEmpty());
        // Each tool must sit in exactly one group. The group sizes 2, 8 and 5 add up to the 15
        // tools, so no group is left empty or duplicated.
        int groupsHolding = 0;
        for (const auto &group : toolGroups())
            groupsHolding += int(std::count(group.begin(), group.end(), tool));
        EXPECT_EQ(groupsHolding, 1) << rawValue(tool);
    }
    ASSERT_EQ(toolGroups().size(), 3u);
    EXPECT_EQ(toolGroups()[0].size(), 2u);
    EXPECT_EQ(toolGroups()[1].size(), 8u);
    EXPECT_EQ(toolGroups()[2].size(), 5u);
    // Hints name keys in words, never as key glyphs.
    EXPECT_EQ(hint(T::crop), QString::fromUtf8("Drag a crop \u00b7 Enter to apply"));
    for (const T tool : allCases<T>()) {
        for (const char16_t glyph : {u'\u232b', u'\u21a9', u'\u21e7', u'\u2318'})
            EXPECT_FALSE(hint(tool).contains(QChar(glyph))) << rawValue(tool);
    }
}
