#pragma once

#include "Capture/ShareableContent.h"
#include "Foundation/Geometry.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace vintrel {

// One window the window picker offers.
struct WindowCandidate {
    uint32_t id = 0; // the client window, as the capture service finds it again
    Rect cocoaFrame; // the window with its decorations, Cocoa global points
    QString title;   // "Owner — Name", or whichever of the two exists; outside text

    // Candidates are the same when they name the same window.
    friend bool operator==(const WindowCandidate &a, const WindowCandidate &b)
    {
        return a.id == b.id;
    }
};

namespace windowCandidates {

// The smallest side, in points, that a candidate's frame must exceed.
constexpr double minimumSide = 40;
// The least opacity a candidate must exceed.
constexpr double minimumOpacity = 0.05;

// The windows that may be picked, front to back as the window manager stacks them: ordinary
// application windows that are shown, not minimised, visible enough, not this program's and
// larger than 40 x 40 points with their decorations, named by their class, their title or
// both. A window listed twice counts once, at its front place.
std::vector<WindowCandidate> build(const ShareableContent &content);

// The label of a window: "Owner — Name", the owner or the name alone; empty without either.
QString title(const QString &owner, const QString &name);

} // namespace windowCandidates

} // namespace vintrel
