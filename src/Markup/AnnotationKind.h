#pragma once

#include "Foundation/EnumTable.h"

namespace vintrel {

// What an annotation is. Stored by raw text in the history; older names are mapped by the
// annotation decoder, not by enumFromRaw, which accepts exactly these twelve.
enum class AnnotationKind {
    arrow,
    highlight,
    conceal,
    counter,
    text,
    rectangle,
    oval,
    spotlight,
    ruler,
    magnifier,
    freehand,
    line,
};

template <> struct EnumTable<AnnotationKind> {
    static constexpr std::array<EnumCase<AnnotationKind>, 12> cases{{
        {AnnotationKind::arrow, "arrow"},
        {AnnotationKind::highlight, "highlight"},
        {AnnotationKind::conceal, "conceal"},
        {AnnotationKind::counter, "counter"},
        {AnnotationKind::text, "text"},
        {AnnotationKind::rectangle, "rectangle"},
        {AnnotationKind::oval, "oval"},
        {AnnotationKind::spotlight, "spotlight"},
        {AnnotationKind::ruler, "ruler"},
        {AnnotationKind::magnifier, "magnifier"},
        {AnnotationKind::freehand, "freehand"},
        {AnnotationKind::line, "line"},
    }};
};

} // namespace vintrel
