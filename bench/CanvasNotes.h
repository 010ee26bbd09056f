#pragma once

// The markup of the editor benchmarks: fifty notes spread over the 3840x2160-point synthetic
// capture, the first two blurs, the rest rectangles, arrows, ovals, lines and counters.

#include "Markup/Annotation.h"

#include <vector>

namespace vintrel::bench {

inline std::vector<Annotation> fiftyNotes()
{
    const AnnotationKind kinds[] = {AnnotationKind::rectangle, AnnotationKind::arrow,
                                    AnnotationKind::oval, AnnotationKind::line,
                                    AnnotationKind::counter};
    std::vector<Annotation> notes;
    for (int i = 0; i < 50; ++i) {
        const Point at(100 + 340.0 * (i % 10), 200 + 380.0 * (i / 10));
        Annotation note{.kind = i < 2 ? AnnotationKind::conceal : kinds[i % 5],
                        .start = at,
                        .end = at + Point(160, 120)};
        note.stepValue = i;
        notes.push_back(note);
    }
    return notes;
}

} // namespace vintrel::bench
