#include "Capture/WindowCandidates.h"

#include "Capture/CaptureService.h"

#include <set>

namespace vintrel::windowCandidates {

QString title(const QString &owner, const QString &name)
{
    if (!owner.isEmpty() && !name.isEmpty())
        return owner + QStringLiteral(" \u2014 ") + name;
    return owner.isEmpty() ? name : owner;
}

std::vector<WindowCandidate> build(const ShareableContent &content)
{
    std::vector<WindowCandidate> candidates;
    std::set<uint32_t> seen;
    for (const WindowInfo &window : content.windows) {
        // A window joins the seen set before the tests, so a later entry with its number is
        // skipped even when this one fails them.
        if (!seen.insert(window.id).second)
            continue;
        if (!CaptureService::isApplicationWindow(window) || !window.viewable || window.hidden)
            continue;
        if (!(window.opacity > minimumOpacity) || CaptureService::isOwnWindow(window))
            continue;
        const Rect frame = content.layout.cocoaGlobalRect(
            content.layout.quartzGlobalRect(window.nativeFrame.standardized()));
        if (!(frame.width() > minimumSide) || !(frame.height() > minimumSide))
            continue;
        const QString label = title(window.className, window.title);
        if (label.isEmpty())
            continue;
        candidates.push_back({window.id, frame, label});
    }
    return candidates;
}

} // namespace vintrel::windowCandidates
