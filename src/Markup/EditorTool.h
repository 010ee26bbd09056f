#pragma once

#include "Foundation/EnumTable.h"
#include "Markup/AnnotationKind.h"

#include <QChar>
#include <QString>

#include <optional>
#include <vector>

namespace vintrel {

// The tools of the annotation editor. The twelve drawing tools share the raw values of the
// kinds they draw; the tool itself is never stored.
enum class EditorTool {
    select,
    crop,
    arrow,
    rectangle,
    oval,
    line,
    freehand,
    text,
    counter,
    highlight,
    conceal,
    spotlight,
    magnifier,
    ruler,
    backdrop,
};

template <> struct EnumTable<EditorTool> {
    static constexpr std::array<EnumCase<EditorTool>, 15> cases{{
        {EditorTool::select, "select", "Select", "cursorarrow"},
        {EditorTool::crop, "crop", "Crop", "crop"},
        {EditorTool::arrow, "arrow", "Arrow", "arrow.up.right"},
        {EditorTool::rectangle, "rectangle", "Rectangle", "rectangle"},
        {EditorTool::oval, "oval", "Oval", "circle"},
        {EditorTool::line, "line", "Line", "line.diagonal"},
        {EditorTool::freehand, "freehand", "Freehand", "scribble"},
        {EditorTool::text, "text", "Text", "textformat"},
        {EditorTool::counter, "counter", "Counter", "1.circle"},
        {EditorTool::highlight, "highlight", "Highlighter", "highlighter"},
        {EditorTool::conceal, "conceal", "Blur/Erase", "drop.halffull"},
        {EditorTool::spotlight, "spotlight", "Spotlight", "circle.lefthalf.filled"},
        {EditorTool::magnifier, "magnifier", "Magnifier", "plus.magnifyingglass"},
        {EditorTool::ruler, "ruler", "Ruler", "ruler"},
        {EditorTool::backdrop, "backdrop", "Backdrop", "photo.on.rectangle.angled"},
    }};
};

// Lower-case one-letter shortcut, if the tool has one (the ruler answers to "1" and "2" through
// matchingRulerShortcut instead).
std::optional<QChar> shortcut(EditorTool tool);
// The help line shown while the tool is active.
QString hint(EditorTool tool);
// The kind the tool draws: none for select, crop and backdrop.
std::optional<AnnotationKind> kind(EditorTool tool);

// A single click places the annotation (a drag still sizes or aims it).
bool placesOnClick(EditorTool tool);
bool isDrawTool(EditorTool tool);
// The drag records a point path rather than two anchors.
bool usesPath(EditorTool tool);
// Choosing the tool opens the backdrop panel instead of drawing.
bool opensPanel(EditorTool tool);

// The tool bar's groups, in the order the instruments bar lays them out.
const std::vector<std::vector<EditorTool>> &toolGroups();

// The first tool whose shortcut is exactly this character (case-sensitive), or none.
std::optional<EditorTool> matchingShortcut(QChar character);
// The ruler for the keys "1" and "2"; none otherwise.
std::optional<EditorTool> matchingRulerShortcut(QChar character);

} // namespace vintrel
