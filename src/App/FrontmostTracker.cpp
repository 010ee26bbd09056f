/*
 * Keeps track of the last other application to bring a window to the front. start() gives the
 * active-window watcher a callback into remember(). remember() looks the window up through the
 * display server and skips window 0, windows the server cannot describe, and windows of this
 * program's own process. The shared tracker is built on first use and can be swapped for tests.
 */
#include "App/FrontmostTracker.h"

#include "Foundation/SharedInstance.h"
#include "Platform/ActiveWindowWatcher.h"
#include "Platform/DisplayServer.h"

#include <QCoreApplication>

namespace vintrel {

namespace {
SharedInstance<FrontmostTracker> &frontmostTrackerSlot()
{
    static SharedInstance<FrontmostTracker> instance(
        [] { return std::make_shared<FrontmostTracker>(); });
    return instance;
}
} // namespace

FrontmostTracker::FrontmostTracker(ActiveWindowWatcher *watcher, DisplayServer *display,
                                   QObject *parent)
    : QObject(parent), m_watcher(watcher), m_display(display)
{
}

FrontmostTracker &FrontmostTracker::shared()
{
    return frontmostTrackerSlot().get();
}

void FrontmostTracker::setSharedForTesting(std::shared_ptr<FrontmostTracker> tracker)
{
    frontmostTrackerSlot().replace(std::move(tracker));
}

void FrontmostTracker::start()
{
    if (m_started)
        return;
    m_started = true;
    // A null member is resolved to the shared object each time it is used, not once at
    // construction.
    ActiveWindowWatcher &watcher = m_watcher ? *m_watcher : ActiveWindowWatcher::shared();
    watcher.start([this](std::uint32_t window) { remember(window); });
}

void FrontmostTracker::remember(std::uint32_t window)
{
    if (window == 0)
        return;
    DisplayServer &display = m_display ? *m_display : DisplayServer::shared();
    const auto info = display.describeWindow(window);
    if (!info)
        return;
    // Our own activations never replace the remembered application.
    if (info->pid == QCoreApplication::applicationPid())
        return;
    // Set even when the window names no application, so hasLastOther() can be true while
    // lastOtherApplicationId() is none.
    m_seen = true;
    m_lastOther = info->applicationId();
}

} // namespace vintrel
