/*
 * Turns X window ids into WindowInfo or WindowOwner records. describe sends a dozen requests for
 * every window up front, then reads every reply in the same order. It fills in what the client
 * window itself holds and keeps each window's parent, mapped state and opacity in side vectors.
 * placeInFrames then climbs from each window toward the root one level per round, again sending a
 * whole round's requests before reading any, until it reaches the root's child that frames it. A
 * window whose replies fail is left as an empty entry, and every entry is emptied when a tree is
 * too deep.
 */
#include "Platform/XcbWindowReader.h"

#include <algorithm>

namespace vintrel {

namespace {

// Hands the reply that xcb allocated to xcbReply, the owning wrapper that the callers test and
// read through.
template <typename T> XcbReply<T> take(T *reply)
{
    return xcbReply(reply);
}

// The cookies of one window's requests in describe, kept until every window's requests are out, so
// that no reply is awaited before all are sent.
struct Requests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t place;
    xcb_query_tree_cookie_t tree;
    xcb_get_property_cookie_t pid, wmClass, netName, wmName, type, state, opacity, shadow;
};

// What one climbing step asks of a parent besides its tree: enough to describe it as a frame if it
// turns out to be the root's child, so finding the frame costs no extra round.
struct Outer {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t place;
    xcb_get_property_cookie_t opacity;
};

// A root-relative rectangle that includes the border. translate_coordinates gives where the
// inside's origin lies in root pixels, so the border is subtracted from it and added twice to each
// size. For example, an origin of (100,50), a size of 640×480 and a border of 2 give (98,48) and
// 644×484. Empty when either reply failed.
std::optional<Rect> outerRect(const xcb_get_geometry_reply_t *geometry,
                              const xcb_translate_coordinates_reply_t *place)
{
    if (!geometry || !place)
        return std::nullopt;
    const int border = geometry->border_width;
    return Rect(place->dst_x - border, place->dst_y - border, geometry->width + 2 * border,
                geometry->height + 2 * border);
}

// Scales the 32-bit value by its full range, so 0xffffffff gives 1.0 and 0x80000000 gives about
// 0.5. It gives -1 when the property is absent or not of format 32, and callers read -1 as unset.
double opacityFrom(const xcb_get_property_reply_t *reply)
{
    const auto values = XcbWindowReader::cardinals(reply);
    return values.empty() ? -1 : double(values.front()) / double(0xffffffffu);
}

// pid keeps WindowOwner's default when _NET_WM_PID is missing. WM_CLASS holds instance then class,
// separated by NUL. value() gives an empty name for a missing part rather than failing.
WindowOwner ownerFrom(const xcb_get_property_reply_t *pid, const xcb_get_property_reply_t *wmClass)
{
    WindowOwner owner;
    if (const auto values = XcbWindowReader::cardinals(pid); !values.empty())
        owner.pid = values.front();
    const QList<QByteArray> classParts = XcbWindowReader::bytes(wmClass).split('\0');
    owner.instanceName = QString::fromLocal8Bit(classParts.value(0));
    owner.className = QString::fromLocal8Bit(classParts.value(1));
    return owner;
}

} // namespace

// Empty for a failed reply or for any format but 32. The value length counts bytes, so dividing by
// four gives the number of 32-bit values.
std::vector<uint32_t> XcbWindowReader::cardinals(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto *data = static_cast<const uint32_t *>(
        xcb_get_property_value(const_cast<xcb_get_property_reply_t *>(reply)));
    const int count = xcb_get_property_value_length(reply) / 4;
    return std::vector<uint32_t>(data, data + count);
}

// Empty for a failed reply or for any format but 8. The bytes are copied into the QByteArray, so
// they outlive the reply.
QByteArray XcbWindowReader::bytes(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char *>(
                          xcb_get_property_value(const_cast<xcb_get_property_reply_t *>(reply))),
                      xcb_get_property_value_length(reply));
}

// Walks the window's own list in its order, not the table's. A window listing DIALOG then NORMAL
// is therefore a dialog. Dropdown and popup menus map to menu, and tooltips map to notification.
WindowType XcbWindowReader::typeFromAtoms(const std::vector<uint32_t> &atoms)
{
    static const std::pair<const char *, WindowType> known[] = {
        {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowType::desktop},
        {"_NET_WM_WINDOW_TYPE_DOCK", WindowType::dock},
        {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowType::toolbar},
        {"_NET_WM_WINDOW_TYPE_MENU", WindowType::menu},
        {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", WindowType::menu},
        {"_NET_WM_WINDOW_TYPE_POPUP_MENU", WindowType::menu},
        {"_NET_WM_WINDOW_TYPE_UTILITY", WindowType::utility},
        {"_NET_WM_WINDOW_TYPE_SPLASH", WindowType::splash},
        {"_NET_WM_WINDOW_TYPE_DIALOG", WindowType::dialog},
        {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowType::notification},
        {"_NET_WM_WINDOW_TYPE_TOOLTIP", WindowType::notification},
        {"_NET_WM_WINDOW_TYPE_NORMAL", WindowType::normal},
    };
    // The first type the window lists that we know is the one it prefers.
    for (const uint32_t atom : atoms) {
        for (const auto &[name, type] : known) {
            if (m_x.atom(name) == atom)
                return type;
        }
    }
    // No atoms, or none that are known: normal.
    return WindowType::normal;
}

void XcbWindowReader::placeInFrames(const std::vector<xcb_window_t> &ids,
                                    std::vector<xcb_window_t> parents,
                                    const std::vector<bool> &mapped,
                                    const std::vector<double> &opacity,
                                    std::vector<std::optional<WindowInfo>> &result)
{
    xcb_connection_t *c = m_x.get();
    // Indices of windows whose parent is not yet the root; each round below lifts them one level.
    std::vector<size_t> climbing;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Windows that describe could not read stay empty.
        if (!result[i])
            continue;
        if (parents[i] != m_x.root()) {
            climbing.push_back(i);
            continue;
        }
        // At the top itself: its own attributes hold.
        result[i]->frameId = ids[i];
        result[i]->viewable = mapped[i];
        // -1 means the window set no opacity, so it counts as opaque.
        result[i]->opacity = opacity[i] < 0 ? 1.0 : opacity[i];
    }
    struct Step {
        size_t index;
        xcb_window_t window;
        xcb_query_tree_cookie_t tree;
        Outer outer;
    };
    // Window managers nest clients a few levels deep at most; the bound guards a bad tree.
    for (int level = 0; level < 16 && !climbing.empty(); ++level) {
        // One round: every request for every climbing window goes out before any reply is read, so
        // a round costs a single wait for the whole batch.
        std::vector<Step> steps;
        for (const size_t i : climbing) {
            const xcb_window_t up = parents[i];
            // A parent of none, as the root itself has, leaves no frame to find, so the window is
            // dropped.
            if (up == XCB_WINDOW_NONE) {
                result[i].reset();
                continue;
            }
            steps.push_back({i, up, xcb_query_tree(c, up),
                             Outer{xcb_get_window_attributes(c, up), xcb_get_geometry(c, up),
                                   xcb_translate_coordinates(c, up, m_x.root(), 0, 0),
                                   xcb_get_property(c, 0, up, m_x.atom("_NET_WM_WINDOW_OPACITY"),
                                                    XCB_ATOM_CARDINAL, 0, 1)}});
        }
        // Refilled below only with windows whose parent is still not the root.
        climbing.clear();
        for (const Step &step : steps) {
            // Every reply is read, even after a failure, so none is left waiting in xcb.
            const auto tree = take(xcb_query_tree_reply(c, step.tree, nullptr));
            const auto attributes =
                take(xcb_get_window_attributes_reply(c, step.outer.attributes, nullptr));
            const auto geometry = take(xcb_get_geometry_reply(c, step.outer.geometry, nullptr));
            const auto place = take(xcb_translate_coordinates_reply(c, step.outer.place, nullptr));
            const auto opacityReply = take(xcb_get_property_reply(c, step.outer.opacity, nullptr));
            const size_t i = step.index;
            // The parent vanished or the query failed, so the window is dropped.
            if (!tree) {
                result[i].reset();
                continue;
            }
            // Not yet the root's child: the climb goes on from this parent next round.
            if (tree->parent != m_x.root()) {
                parents[i] = tree->parent;
                climbing.push_back(i);
                continue;
            }
            // The window's frame: a child of the root.
            const auto frame = outerRect(geometry.get(), place.get());
            // The frame's attributes or geometry failed, so the window is dropped rather than
            // given a wrong place.
            if (!attributes || !frame) {
                result[i].reset();
                continue;
            }
            WindowInfo &info = *result[i];
            info.frameId = step.window;
            info.nativeFrame = *frame;
            // Viewable only when the client was viewable and its frame is viewable too.
            info.viewable = mapped[i] && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            // Managers copy the opacity onto their frame; the client's own value comes first.
            const double frameOpacity = opacityFrom(opacityReply.get());
            // The client's value wins when set, then the frame's, then opaque. For example, an
            // unset client under a frame holding 0x80000000 gets about 0.5.
            const double value = opacity[i] >= 0 ? opacity[i] : frameOpacity;
            info.opacity = value < 0 ? 1.0 : value;
        }
    }
    // A tree deeper than the bound: none of the answers is trusted.
    if (!climbing.empty())
        std::fill(result.begin(), result.end(), std::nullopt);
}

// Both property requests for every window go out before any reply is read, and the replies are
// then read pairwise in the same order.
std::vector<std::optional<WindowOwner>>
XcbWindowReader::owners(const std::vector<xcb_window_t> &ids)
{
    xcb_connection_t *c = m_x.get();
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> requests;
    requests.reserve(ids.size());
    for (const xcb_window_t id : ids)
        requests.emplace_back(
            xcb_get_property(c, 0, id, m_x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 0, 1),
            xcb_get_property(c, 0, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256));
    std::vector<std::optional<WindowOwner>> result(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        // Both replies are read, even after a failure, so none is left waiting in xcb.
        const auto pid = take(xcb_get_property_reply(c, requests[i].first, nullptr));
        const auto wmClass = take(xcb_get_property_reply(c, requests[i].second, nullptr));
        // A property that is merely missing still comes back as a reply, so only a failed request,
        // as for a destroyed window, empties the entry.
        if (pid && wmClass)
            result[i] = ownerFrom(pid.get(), wmClass.get());
    }
    return result;
}

std::vector<std::optional<WindowInfo>>
XcbWindowReader::describe(const std::vector<xcb_window_t> &ids)
{
    xcb_connection_t *c = m_x.get();
    const xcb_atom_t utf8 = m_x.atom("UTF8_STRING");
    // Every property is read from offset 0, and len counts 32-bit units: 256 for WM_CLASS allows
    // up to 1024 bytes.
    const auto property = [&](xcb_window_t w, xcb_atom_t atom, xcb_atom_t type, uint32_t len) {
        return xcb_get_property(c, 0, w, atom, type, 0, len);
    };
    std::vector<Requests> requests;
    requests.reserve(ids.size());
    // Each window's twelve requests go out together, and no reply is read until every window's
    // requests are sent.
    for (const xcb_window_t id : ids) {
        requests.push_back({
            xcb_get_window_attributes(c, id),
            xcb_get_geometry(c, id),
            xcb_translate_coordinates(c, id, m_x.root(), 0, 0),
            xcb_query_tree(c, id),
            property(id, m_x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1),
            property(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256),
            property(id, m_x.atom("_NET_WM_NAME"), utf8, 1024),
            property(id, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 1024),
            property(id, m_x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 64),
            property(id, m_x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 64),
            property(id, m_x.atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 1),
            property(id, m_x.atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4),
        });
    }

    std::vector<std::optional<WindowInfo>> result(ids.size());
    // parents, mapped and opacity carry what placeInFrames needs for each index. NONE, false and
    // -1 stand for a window that could not be read.
    std::vector<xcb_window_t> parents(ids.size(), XCB_WINDOW_NONE);
    std::vector<bool> mapped(ids.size(), false);
    std::vector<double> opacity(ids.size(), -1);
    // Looked up once rather than once per window.
    const xcb_atom_t hiddenState = m_x.atom("_NET_WM_STATE_HIDDEN");
    for (size_t i = 0; i < ids.size(); ++i) {
        const Requests &r = requests[i];
        // Every reply is read, even after a failure, so none is left waiting in xcb.
        const auto attributes = take(xcb_get_window_attributes_reply(c, r.attributes, nullptr));
        const auto geometry = take(xcb_get_geometry_reply(c, r.geometry, nullptr));
        const auto place = take(xcb_translate_coordinates_reply(c, r.place, nullptr));
        const auto tree = take(xcb_query_tree_reply(c, r.tree, nullptr));
        const auto pid = take(xcb_get_property_reply(c, r.pid, nullptr));
        const auto wmClass = take(xcb_get_property_reply(c, r.wmClass, nullptr));
        const auto netName = take(xcb_get_property_reply(c, r.netName, nullptr));
        const auto wmName = take(xcb_get_property_reply(c, r.wmName, nullptr));
        const auto type = take(xcb_get_property_reply(c, r.type, nullptr));
        const auto state = take(xcb_get_property_reply(c, r.state, nullptr));
        const auto opacityReply = take(xcb_get_property_reply(c, r.opacity, nullptr));
        const auto shadow = take(xcb_get_property_reply(c, r.shadow, nullptr));
        const auto client = outerRect(geometry.get(), place.get());
        // A window destroyed between listing and reading fails here, so its entry stays empty.
        if (!attributes || !client || !tree)
            continue;

        WindowInfo info;
        info.id = ids[i];
        info.nativeClientRect = *client;
        // Until a frame is found, the client's own rectangle stands as its frame, as for a window
        // directly under the root.
        info.nativeFrame = *client;
        mapped[i] = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        parents[i] = tree->parent;
        const WindowOwner owner = ownerFrom(pid.get(), wmClass.get());
        info.pid = owner.pid;
        info.instanceName = owner.instanceName;
        info.className = owner.className;
        const QByteArray title = bytes(netName.get());
        // _NET_WM_NAME is UTF-8. When it is empty or absent, the older WM_NAME is read in the
        // local 8-bit encoding.
        info.title = title.isEmpty() ? QString::fromLocal8Bit(bytes(wmName.get()))
                                     : QString::fromUtf8(title);
        info.type = typeFromAtoms(cardinals(type.get()));
        const auto states = cardinals(state.get());
        info.hidden = std::find(states.begin(), states.end(), hiddenState) != states.end();
        // Held aside rather than stored, because the frame's value stands in when this is -1.
        opacity[i] = opacityFrom(opacityReply.get());
        // Only a full four-value _GTK_FRAME_EXTENTS counts. Its values are copied in the order the
        // property gives them.
        if (const auto extents = cardinals(shadow.get()); extents.size() == 4)
            info.clientSideShadow = {double(extents[0]), double(extents[1]), double(extents[2]),
                                     double(extents[3])};
        result[i] = std::move(info);
    }

    // parents is moved in because placeInFrames rewrites it as it climbs.
    placeInFrames(ids, std::move(parents), mapped, opacity, result);
    return result;
}

} // namespace vintrel
