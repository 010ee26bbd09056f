#pragma once

// picom, the compositor, on the X server the test's DISPLAY names.

#include "Platform/XcbConnection.h"
#include "support/WaitFor.h"

#include <QProcess>

#include <string>

#include <signal.h>
#include <sys/prctl.h>

namespace vintrel::testing {

// picom drawing the screen with its plain settings, for as long as it lives. It ends with the
// test process, however that ends, so the tests after it run without a compositor.
class Picom {
public:
    explicit Picom(XcbConnection &x) : m_x(x)
    {
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("picom"),
                        {QStringLiteral("--backend"), QStringLiteral("xrender"),
                         QStringLiteral("--config"), QStringLiteral("/dev/null")});
        m_process.waitForStarted(5000);
    }

    ~Picom()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
        // Gone once it no longer holds the compositing selection.
        waitFor([&] { return owner() == XCB_WINDOW_NONE; }, 10000);
    }

    Picom(const Picom &) = delete;
    Picom &operator=(const Picom &) = delete;

    // Whether it has taken over the screen: it holds the compositing manager's selection.
    bool compositing() const
    {
        return m_process.state() == QProcess::Running && owner() != XCB_WINDOW_NONE;
    }

private:
    xcb_window_t owner() const
    {
        xcb_connection_t *c = m_x.get();
        const std::string name = "_NET_WM_CM_S" + std::to_string(m_x.screenNumber());
        const auto answer = xcbAsk<xcb_get_selection_owner_reply_t>(
            c, xcb_get_selection_owner_reply, xcb_get_selection_owner(c, m_x.atom(name)));
        return answer ? answer->owner : xcb_window_t(XCB_WINDOW_NONE);
    }

    XcbConnection &m_x;
    QProcess m_process;
};

} // namespace vintrel::testing
