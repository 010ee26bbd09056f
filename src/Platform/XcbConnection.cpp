/*
 * Opens a private xcb connection to the display named by DISPLAY and finds its screen, turning
 * each failure into a translated message rather than ending the program. Once it is open, the
 * object interns atoms and looks up atom names through caches guarded by one mutex. It waits on
 * checked requests and reports server errors as text, and answers pixel-format questions from the
 * connection setup.
 */
#include "Platform/XcbConnection.h"

#include <QCoreApplication>
#include <QtGlobal>

namespace vintrel {

std::unique_ptr<XcbConnection> XcbConnection::open(QString *failure)
{
    const QByteArray display = qgetenv("DISPLAY");
    // An unset or empty DISPLAY leaves no X server to try; the message then tells a Wayland
    // session apart from having no display at all.
    if (display.isEmpty()) {
        if (failure) {
            *failure =
                qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                    ? QCoreApplication::translate(
                          "PlatformError", "Screen capture needs an X11 session; this Wayland "
                                           "session offers no X display to read.")
                    : QCoreApplication::translate(
                          "PlatformError", "Screen capture needs an X display, and none is set.");
        }
        return nullptr;
    }
    if (displayLost()) {
        if (failure)
            *failure = QCoreApplication::translate("PlatformError",
                                                   "The connection to the X display was lost.");
        return nullptr;
    }
    int screenNumber = 0;
    // xcb_connect fills screenNumber from the display string, for example 1 for ":0.1" and 0 for
    // ":0".
    xcb_connection_t *connection = xcb_connect(display.constData(), &screenNumber);
    // xcb reports a failed connect through xcb_connection_has_error on a connection object that
    // still has to be disconnected.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection)
            xcb_disconnect(connection);
        if (failure)
            *failure = QCoreApplication::translate("PlatformError",
                                                   "The X display %1 could not be opened.")
                           .arg(QString::fromLocal8Bit(display));
        return nullptr;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Steps the roots iterator to the chosen screen, so ":0.1" advances it once. A screen number
    // past the server's list leaves rem at 0 and fails below.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem || !it.data) {
        xcb_disconnect(connection);
        if (failure)
            *failure =
                QCoreApplication::translate("PlatformError", "The X display lists no screen.");
        return nullptr;
    }
    return std::unique_ptr<XcbConnection>(new XcbConnection(connection, it.data, screenNumber));
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

// Only the cache lookup is locked, not the round trip, so other threads are not held up meanwhile.
// If two threads intern one name at once, emplace keeps the first entry.
xcb_atom_t XcbConnection::atom(const std::string &name)
{
    {
        const std::lock_guard lock(m_atomMutex);
        if (const auto found = m_atoms.find(name); found != m_atoms.end())
            return found->second;
    }
    // only_if_exists is 0, so the server creates the atom when the name is new. A failed reply is
    // not cached, so a later call asks again.
    const auto answer = xcbAsk<xcb_intern_atom_reply_t>(
        m_connection, xcb_intern_atom_reply,
        xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.data()));
    if (!answer)
        return XCB_ATOM_NONE;
    const std::lock_guard lock(m_atomMutex);
    m_atoms.emplace(name, answer->atom);
    return answer->atom;
}

QString XcbConnection::atomName(xcb_atom_t atom)
{
    {
        const std::lock_guard lock(m_atomMutex);
        if (const auto found = m_atomNames.find(atom); found != m_atomNames.end())
            return found->second;
    }
    const auto answer = xcbAsk<xcb_get_atom_name_reply_t>(m_connection, xcb_get_atom_name_reply,
                                                          xcb_get_atom_name(m_connection, atom));
    if (!answer)
        return {};
    const QString name = QString::fromUtf8(xcb_get_atom_name_name(answer.reply.get()),
                                           xcb_get_atom_name_name_length(answer.reply.get()));
    const std::lock_guard lock(m_atomMutex);
    m_atomNames.emplace(atom, name);
    return name;
}

bool XcbConnection::check(xcb_void_cookie_t cookie, QString *failure)
{
    // xcb_request_check blocks until the server has handled the request, then returns its error,
    // or null on success.
    auto error = xcbReply(xcb_request_check(m_connection, cookie));
    if (!error)
        return true;
    if (failure)
        *failure = describeXError(*error);
    return false;
}

int XcbConnection::bitsPerPixel(uint8_t depth) const
{
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    }
    return 0;
}

bool XcbConnection::littleEndianImages() const
{
    return xcb_get_setup(m_connection)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}

QString describeXError(const xcb_generic_error_t &error)
{
    return QCoreApplication::translate(
               "PlatformError", "The X server refused the request (error %1, request %2.%3).")
        .arg(error.error_code)
        .arg(error.major_code)
        .arg(error.minor_code);
}

} // namespace vintrel
