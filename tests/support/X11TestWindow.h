#pragma once

#include "Platform/DisplayServer.h"
#include "Platform/XcbConnection.h"
#include "support/WaitFor.h"

#include <xcb/composite.h>
#include <xcb/xcb_icccm.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vintrel {

// True when every pixel of the area has the colour (alpha ignored).
inline bool allPixels(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((image.pixel(x, y) | 0xff000000u) != (colour | 0xff000000u))
                return false;
        }
    }
    return true;
}

// The colour of one root pixel, as the screen shows it now.
inline QRgb rootPixel(DisplayServer &server, int x, int y)
{
    const auto pixel = server.grabArea(Rect(x, y, 1, 1), false);
    return pixel ? pixel->pixel(0, 0) | 0xff000000u : 0;
}

// Expects each corner pixel of `frame` on screen to show `behind`: a rounded window lets what
// lies behind it through at its corners.
inline void expectCornersShow(DisplayServer &server, const QRect &frame, QRgb behind)
{
    const struct {
        const char *name;
        QPoint pixel;
    } corners[] = {
        {"top left", frame.topLeft()},
        {"top right", frame.topRight()},
        {"bottom left", frame.bottomLeft()},
        {"bottom right", frame.bottomRight()},
    };
    for (const auto &corner : corners) {
        SCOPED_TRACE(corner.name);
        EXPECT_EQ(rootPixel(server, corner.pixel.x(), corner.pixel.y()), behind);
    }
}

// The 32-bit values of a window property: atoms, cardinals, hints; empty when the window has
// no such property or it is of another format.
inline std::vector<uint32_t> windowProperty32(XcbConnection &x, uint32_t window, const char *name,
                                              xcb_atom_t type)
{
    const auto reply = xcbAsk<xcb_get_property_reply_t>(
        x.get(), xcb_get_property_reply,
        xcb_get_property(x.get(), 0, window, x.atom(name), type, 0, 64));
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const uint32_t *>(xcb_get_property_value(reply.reply.get()));
    return std::vector<uint32_t>(values,
                                 values + xcb_get_property_value_length(reply.reply.get()) / 4);
}

// Asks the window manager to minimise `window`, as a click on its title bar's button does.
inline void minimiseThroughWindowManager(XcbConnection &x, uint32_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = x.atom("WM_CHANGE_STATE");
    message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(x.get(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(x.get());
}

// A solid-colour top-level window of our own, managed by the window manager. The server
// paints its background, so no drawing is needed.
class X11TestWindow {
public:
    X11TestWindow(XcbConnection &x, Rect place, QRgb colour, const std::string &className,
                  const char *windowType = nullptr)
        : m_x(x), m_size(place.size), m_colour(colour | 0xff000000u)
    {
        xcb_connection_t *c = x.get();
        m_id = xcb_generate_id(c);
        const uint32_t values[] = {colour & 0xffffffu};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_id, x.root(), int16_t(place.minX()),
                          int16_t(place.minY()), uint16_t(place.width()), uint16_t(place.height()),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                          values);
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, int32_t(place.minX()), int32_t(place.minY()));
        xcb_icccm_size_hints_set_size(&hints, 1, int32_t(place.width()), int32_t(place.height()));
        xcb_icccm_set_wm_normal_hints(c, m_id, &hints);
        const std::string wmClass = className + '\0' + className + '\0';
        xcb_icccm_set_wm_class(c, m_id, uint32_t(wmClass.size()), wmClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_id, x.atom("_NET_WM_NAME"),
                            x.atom("UTF8_STRING"), 8, uint32_t(className.size()), className.data());
        const uint32_t pid = uint32_t(QCoreApplication::applicationPid()) + 1; // not "ours"
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_id, x.atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        if (windowType) {
            const xcb_atom_t type = x.atom(windowType);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, m_id, x.atom("_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &type);
        }
        xcb_map_window(c, m_id);
        xcb_flush(c);
    }
    ~X11TestWindow()
    {
        xcb_destroy_window(m_x.get(), m_id);
        xcb_flush(m_x.get());
    }
    X11TestWindow(const X11TestWindow &) = delete;
    X11TestWindow &operator=(const X11TestWindow &) = delete;

    uint32_t id() const { return m_id; }
    QRgb colour() const { return m_colour; }

    // Waits until the manager lists the window and the screen shows its colour over the
    // whole visible client area; returns where it really is (the manager may move it).
    std::optional<WindowInfo> waitUntilShown(DisplayServer &server) const
    {
        std::optional<WindowInfo> info;
        const bool shown = waitFor([&] {
            const auto listed = server.windows();
            info.reset();
            for (const WindowInfo &w : listed) {
                if (w.id == m_id)
                    info = w;
            }
            // The size guards against an id the manager still lists for a window gone before.
            if (!info || !info->viewable || info->nativeClientRect.size != m_size)
                return false;
            const auto pixels = server.grabArea(info->nativeClientRect, false);
            return pixels && allPixels(pixels.value(), pixels->rect(), m_colour);
        });
        return shown ? info : std::nullopt;
    }

    void raise() const
    {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_x.get(), m_id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(m_x.get());
    }

private:
    XcbConnection &m_x;
    Size m_size;
    uint32_t m_id = 0;
    QRgb m_colour;
};

// Acts as a compositor for as long as it lives: owns the compositing selection and lets the
// server redirect every top-level window automatically, so window pixmaps exist while the
// screen keeps being painted.
class AutomaticCompositor {
public:
    explicit AutomaticCompositor(XcbConnection &x) : m_x(x)
    {
        xcb_connection_t *c = x.get();
        free(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
        m_owner = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_owner, x.root(), -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(c, m_owner,
                                x.atom("_NET_WM_CM_S" + std::to_string(x.screenNumber())),
                                XCB_CURRENT_TIME);
        xcb_composite_redirect_subwindows(c, x.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(c);
    }
    ~AutomaticCompositor()
    {
        xcb_connection_t *c = m_x.get();
        xcb_composite_unredirect_subwindows(c, m_x.root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_destroy_window(c, m_owner);
        xcb_flush(c);
    }
    AutomaticCompositor(const AutomaticCompositor &) = delete;
    AutomaticCompositor &operator=(const AutomaticCompositor &) = delete;

private:
    XcbConnection &m_x;
    xcb_window_t m_owner = 0;
};

// A test fixture with one X connection for the whole program, so window ids are never handed
// out twice while the window manager may still list a window of an earlier test. Without a
// display the tests skip.
class X11ConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { connection = XcbConnection::open(&failure); }
    static void TearDownTestSuite() { connection.reset(); }
    void SetUp() override
    {
        if (!connection)
            GTEST_SKIP() << failure.toStdString();
        x = connection.get();
    }

    static inline std::unique_ptr<XcbConnection> connection;
    static inline QString failure;
    XcbConnection *x = nullptr;
};

} // namespace vintrel
