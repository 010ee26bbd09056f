/*
 * Checks that an X11DisplayServer with no readable X display names the reason in its access
 * result, returns empty screen and window lists, and fails a grab. EnvironmentOverrides saves each
 * variable's earlier state before changing it and restores the states in reverse order when
 * destroyed. Each loop iteration therefore starts from the test process's own environment.
 */
#include "Platform/X11DisplayServer.h"

#include <QtGlobal>

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// Sets environment variables for one test and restores them after it.
class EnvironmentOverrides {
public:
    void set(const char *name, const QByteArray &value)
    {
        // Records whether the variable was set, and its value, before changing it. A null value
        // unsets the variable rather than setting it to an empty string.
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name), qgetenv(name));
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentOverrides()
    {
        // Reverse order matters when one name is set twice, because the state saved first must be
        // restored last.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            const auto &[name, wasSet, value] = *it;
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

private:
    std::vector<std::tuple<const char *, bool, QByteArray>> m_saved;
};

} // namespace

TEST(X11DisplayServerSession, NamesTheReasonWhenNoXDisplayCanBeRead)
{
    struct Case {
        QByteArray display;
        QByteArray wayland;
        const char *reasonPart;
    };
    // The three cases are: only a Wayland display, no display at all, and a DISPLAY that is set
    // but cannot be connected to.
    const Case cases[] = {
        {QByteArray(), QByteArray("wayland-0"), "Wayland"},
        {QByteArray(), QByteArray(), "needs an X display"},
        {QByteArray(":4711"), QByteArray(), "could not be opened"},
    };
    for (const Case &c : cases) {
        EnvironmentOverrides environment;
        environment.set("DISPLAY", c.display);
        environment.set("WAYLAND_DISPLAY", c.wayland);
        X11DisplayServer server;
        const ScreenAccess access = server.access();
        EXPECT_FALSE(access.granted);
        EXPECT_TRUE(access.reason.contains(QLatin1String(c.reasonPart)))
            << access.reason.toStdString();
        // Nothing else fails hard without a display.
        EXPECT_TRUE(server.screens().empty());
        EXPECT_TRUE(server.windows().empty());
        EXPECT_FALSE(server.grabArea(Rect(0, 0, 10, 10), false));
    }
}
