/*
 * Maps each editor tool to its key letter, help line, drawn annotation kind and behaviour flags,
 * and lists the tool bar's groups. kind rests on the drawing tools sharing raw text with
 * AnnotationKind, and isDrawTool follows from kind. matchingShortcut scans every tool through
 * shortcut, so two tools given the same letter would leave the later one unreachable.
 */
#include "Markup/EditorTool.h"

namespace vintrel {

using T = EditorTool;

// select, crop and ruler have no letter. The trailing return covers a value outside the enum.
std::optional<QChar> shortcut(EditorTool tool)
{
    switch (tool) {
    case T::arrow:
        return QChar(u'a');
    case T::rectangle:
        return QChar(u'r');
    case T::oval:
        return QChar(u'o');
    case T::line:
        return QChar(u'l');
    case T::freehand:
        return QChar(u'd');
    case T::text:
        return QChar(u't');
    case T::counter:
        return QChar(u'c');
    case T::highlight:
        return QChar(u'h');
    case T::conceal:
        return QChar(u'b');
    case T::spotlight:
        return QChar(u's');
    case T::magnifier:
        return QChar(u'm');
    case T::backdrop:
        return QChar(u'k');
    case T::select:
    case T::crop:
    case T::ruler:
        return std::nullopt;
    }
    return std::nullopt;
}

QString hint(EditorTool tool)
{
    switch (tool) {
    case T::select:
        return QStringLiteral(
            u"Click to select · empty click deselects · Backspace deletes · Enter crops");
    case T::crop:
        return QStringLiteral(u"Drag a crop · Enter to apply");
    case T::arrow:
        return QStringLiteral(
            u"Drag to draw · diamond or shaft middle bends · double-click straightens");
    case T::rectangle:
        return QStringLiteral(u"Drag a rectangle · Shift locks square · strip picks fill");
    case T::oval:
        return QStringLiteral(u"Drag an oval · Shift locks circle");
    case T::line:
        return QStringLiteral(u"Drag a line · Shift snaps 45°");
    case T::freehand:
        return QStringLiteral(u"Drag to draw freehand");
    case T::text:
        return QStringLiteral(
            u"Click for a text box · drag to size · click empty to finish · Backspace deletes");
    case T::counter:
        return QStringLiteral(u"Hover to preview · click to place · drag to aim the tip");
    case T::highlight:
        return QStringLiteral(u"Drag a freehand highlighter");
    case T::conceal:
        return QStringLiteral(u"Drag to blur, pixelate, or erase");
    case T::spotlight:
        return QStringLiteral(u"Drag to spotlight and dim the rest");
    case T::magnifier:
        return QStringLiteral(u"Drag the area to magnify; loupe sits beside it");
    case T::ruler:
        return QStringLiteral(u"Drag to measure · strip toggles px/pt");
    case T::backdrop:
        return QStringLiteral(u"Add padding, shadow, and background");
    }
    // A value outside the enum gets an empty line.
    return {};
}

// Looks the tool's raw text up among the kinds: "arrow" finds AnnotationKind::arrow, while
// "select", "crop" and "backdrop" match no kind and give none. Renaming a raw value on either side
// breaks the link silently.
std::optional<AnnotationKind> kind(EditorTool tool)
{
    return enumFromRaw<AnnotationKind>(rawValue(tool));
}

// Only text and counter; every other drawing tool needs a drag to make its annotation.
bool placesOnClick(EditorTool tool)
{
    return tool == T::text || tool == T::counter;
}

// True for exactly twelve tools, the ones whose raw text is also a kind.
bool isDrawTool(EditorTool tool)
{
    return kind(tool).has_value();
}

bool usesPath(EditorTool tool)
{
    return tool == T::freehand || tool == T::highlight;
}

bool opensPanel(EditorTool tool)
{
    return tool == T::backdrop;
}

// Built on the first call and returned by reference each time after. Each of the fifteen tools
// appears in exactly one group.
const std::vector<std::vector<EditorTool>> &toolGroups()
{
    static const std::vector<std::vector<EditorTool>> groups{
        {T::select, T::crop},
        {T::arrow, T::text, T::counter, T::rectangle, T::oval, T::line, T::freehand, T::highlight},
        {T::conceal, T::spotlight, T::magnifier, T::ruler, T::backdrop},
    };
    return groups;
}

std::optional<EditorTool> matchingShortcut(QChar character)
{
    // The comparison is case-sensitive, so "A" matches nothing. A tool without a letter compares
    // an empty optional and never matches.
    for (const EditorTool tool : allCases<EditorTool>()) {
        if (shortcut(tool) == character)
            return tool;
    }
    return std::nullopt;
}

std::optional<EditorTool> matchingRulerShortcut(QChar character)
{
    // Both keys give the same tool; this function does not tell them apart.
    if (character == u'1' || character == u'2')
        return T::ruler;
    return std::nullopt;
}

} // namespace vintrel
