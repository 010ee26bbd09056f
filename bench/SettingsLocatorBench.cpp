// The permission coach asks for the settings window eight times a second. With 60 managed
// windows on a real X server, 4 of them the active settings program's, one call of
// `SettingsWindowLocator::frontmostWindow()` (target: under 1 ms, so the ticks stay below 1 %
// of a core). Wall time and the process's CPU time. Run under Xvfb with a window manager
// (scripts/bench.sh); without one nothing is active and the benchmark says so.
#include "Platform/DisplayServer.h"
#include "Platform/XcbConnection.h"
#include "Preferences/SettingsWindowLocator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRect>
#include <QThread>

#include <xcb/xcb_icccm.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vintrel;

namespace {

constexpr int windowCount = 60;
constexpr int settingsWindowCount = 4;

// Top-level windows of a made-up program each, on our own connection, mapped for the window
// manager to take in; destroyed with this.
class WindowCrowd {
public:
    explicit WindowCrowd(XcbConnection &x) : m_x(x) {}
    ~WindowCrowd()
    {
        for (const xcb_window_t id : m_ids)
            xcb_destroy_window(m_x.get(), id);
        xcb_flush(m_x.get());
    }
    WindowCrowd(const WindowCrowd &) = delete;
    WindowCrowd &operator=(const WindowCrowd &) = delete;

    xcb_window_t add(const QRect &place, const std::string &className, uint32_t pid)
    {
        xcb_connection_t *c = m_x.get();
        const xcb_window_t id = xcb_generate_id(c);
        const uint32_t background[] = {0x808080u + uint32_t(m_ids.size()) * 0x020202u};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, m_x.root(), int16_t(place.x()),
                          int16_t(place.y()), uint16_t(place.width()), uint16_t(place.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                          background);
        xcb_size_hints_t hints{};
        xcb_icccm_size_hints_set_position(&hints, 1, place.x(), place.y());
        xcb_icccm_size_hints_set_size(&hints, 1, place.width(), place.height());
        xcb_icccm_set_wm_normal_hints(c, id, &hints);
        const std::string wmClass = className + '\0' + className + '\0';
        xcb_icccm_set_wm_class(c, id, uint32_t(wmClass.size()), wmClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, m_x.atom("_NET_WM_NAME"),
                            m_x.atom("UTF8_STRING"), 8, uint32_t(className.size()),
                            className.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, m_x.atom("_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, id);
        xcb_flush(c);
        m_ids.push_back(id);
        return id;
    }

private:
    XcbConnection &m_x;
    std::vector<xcb_window_t> m_ids;
};

bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QThread::msleep(20);
    }
    return true;
}

void frontmostWindow(benchmark::State &state)
{
    QString failure;
    const std::unique_ptr<XcbConnection> x = XcbConnection::open(&failure);
    if (!x) {
        const std::string why = "no X server: " + failure.toStdString();
        state.SkipWithError(why.c_str());
        return;
    }
    DisplayServer &server = DisplayServer::shared();
    WindowCrowd crowd(*x);
    // Others first, then the settings program's windows, so these come out on top; the
    // largest of them is the one the coach stands its card on.
    xcb_window_t front = 0;
    for (int i = 0; i < windowCount; ++i) {
        const bool settings = i >= windowCount - settingsWindowCount;
        const QRect place(20 + 23 * (i % 40), 20 + 13 * i, settings ? 560 + 40 * (i % 3) : 420,
                          settings ? 420 : 300);
        front = crowd.add(place, settings ? "gnome-control-center" : "vintrel-bench-other",
                          settings ? 424242u : uint32_t(10000 + i));
    }
    const auto listed = [&] {
        std::size_t seen = 0;
        for (const WindowInfo &window : server.windows())
            seen += window.viewable ? 1 : 0;
        return seen >= std::size_t(windowCount);
    };
    if (!waitUntil(listed)) {
        state.SkipWithError("the window manager did not list the 60 windows");
        return;
    }
    server.activateWindow(front);
    if (!waitUntil([&] { return server.activeWindow() == front; })) {
        state.SkipWithError("the settings window never became active (no window manager?)");
        return;
    }
    if (!SettingsWindowLocator::frontmostWindow()) {
        state.SkipWithError("the locator did not find the active settings window");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsWindowLocator::frontmostWindow());
    // Beside it, on the same windows: describing every window, as the locator once did.
    constexpr int rounds = 50;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        benchmark::DoNotOptimize(server.windows());
    state.counters["everyWindowMs"] = double(clock.nsecsElapsed()) / 1e6 / rounds;
    state.SetLabel("60 windows, 4 of settings; target: under 1 ms");
}

} // namespace

BENCHMARK(frontmostWindow)->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
