#pragma once

#include "Platform/DisplayServer.h"
#include "Platform/XcbConnection.h"

#include <QByteArray>

#include <vector>

namespace vintrel {

// Describes windows from their X properties and geometry. All requests for all windows are
// sent before the first answer is read, so a long window list costs a few round trips, not
// a dozen per window.
class XcbWindowReader {
public:
    explicit XcbWindowReader(XcbConnection &connection) : m_x(connection) {}

    // One entry per id, in the same order; nothing for a window that no longer exists.
    std::vector<std::optional<WindowInfo>> describe(const std::vector<xcb_window_t> &ids);
    // Only the pid and class of each window: two small requests a window instead of a dozen.
    // Nothing for a window that no longer exists.
    std::vector<std::optional<WindowOwner>> owners(const std::vector<xcb_window_t> &ids);

    // Values of a property reply of format 32, or of format 8.
    static std::vector<uint32_t> cardinals(const xcb_get_property_reply_t *reply);
    static QByteArray bytes(const xcb_get_property_reply_t *reply);

private:
    WindowType typeFromAtoms(const std::vector<uint32_t> &atoms);
    // Walks up from each described window to the child of the root that holds it, its frame,
    // and reads the frame's place. Each step up asks the place along with the parent, so the
    // single frame of a reparenting manager comes back with its place in one round.
    void placeInFrames(const std::vector<xcb_window_t> &ids, std::vector<xcb_window_t> parents,
                       const std::vector<bool> &mapped, const std::vector<double> &opacity,
                       std::vector<std::optional<WindowInfo>> &result);

    XcbConnection &m_x;
};

} // namespace vintrel
