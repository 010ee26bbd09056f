#pragma once

#include <xcb/xcb.h>

#include <QString>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vintrel {

// A reply or error of xcb, freed with free() as xcb asks.
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> XcbReply<T> xcbReply(T *reply)
{
    return XcbReply<T>(reply, &std::free);
}

// Calls an xcb reply function and keeps both the reply and the error it may return.
template <typename T> struct XcbAnswer {
    XcbReply<T> reply{nullptr, &std::free};
    XcbReply<xcb_generic_error_t> error{nullptr, &std::free};
    explicit operator bool() const { return reply != nullptr; }
    T *operator->() const { return reply.get(); }
};

template <typename T, typename Fn, typename Cookie>
XcbAnswer<T> xcbAsk(xcb_connection_t *c, Fn replyFn, Cookie cookie)
{
    xcb_generic_error_t *error = nullptr;
    T *reply = replyFn(c, cookie, &error);
    XcbAnswer<T> answer;
    answer.reply.reset(reply);
    answer.error.reset(error);
    return answer;
}

// Our own connection to the X server, apart from Qt's. X errors come back as values here
// and never end the program.
class XcbConnection {
public:
    // Null when no X server can be reached; `failure` then says why.
    static std::unique_ptr<XcbConnection> open(QString *failure);
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    xcb_connection_t *get() const { return m_connection; }
    const xcb_screen_t *screen() const { return m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    int screenNumber() const { return m_screenNumber; }
    // True once this connection failed or the display as a whole was lost: no request may
    // follow then, as the server that would answer it is gone.
    bool broken() const { return displayLost() || xcb_connection_has_error(m_connection) != 0; }

    // The X server went away. From then on every connection of ours reads as broken and no
    // new one opens. Any thread.
    static void markDisplayLost() { s_displayLost.store(true); }
    static bool displayLost() { return s_displayLost.load(); }

    // Interned once and kept; XCB_ATOM_NONE when the server cannot answer.
    xcb_atom_t atom(const std::string &name);
    // Asked once and kept, as an atom keeps its name for the server's life; empty when the
    // server cannot answer.
    QString atomName(xcb_atom_t atom);
    // Waits for a request sent with a _checked function; true when it succeeded.
    bool check(xcb_void_cookie_t cookie, QString *failure = nullptr);
    // Bits per pixel of images of the given depth in Z format, 0 when the server lists none.
    int bitsPerPixel(uint8_t depth) const;
    bool littleEndianImages() const;

private:
    XcbConnection(xcb_connection_t *connection, const xcb_screen_t *screen, int screenNumber)
        : m_connection(connection), m_screen(screen), m_screenNumber(screenNumber)
    {
    }

    xcb_connection_t *m_connection;
    const xcb_screen_t *m_screen;
    int m_screenNumber;
    std::mutex m_atomMutex;
    std::unordered_map<std::string, xcb_atom_t> m_atoms;
    std::unordered_map<xcb_atom_t, QString> m_atomNames;
    static inline std::atomic<bool> s_displayLost{false};
};

QString describeXError(const xcb_generic_error_t &error);

} // namespace vintrel
