/*
 * Remembers the active window when a pick starts, and activates it again when the pick ends,
 * unless that window is this program's, is gone, or is already active.
 */
#include "Capture/FocusReturn.h"

#include "Capture/CaptureService.h"
#include "Platform/DisplayServer.h"

namespace vintrel {

void FocusReturn::remember()
{
    if (m_remembered)
        return;
    m_window = DisplayServer::shared().activeWindow();
    m_remembered = true;
}

void FocusReturn::restore()
{
    const uint32_t window = m_window;
    forget();
    if (window == 0)
        return;
    DisplayServer &server = DisplayServer::shared();
    if (server.activeWindow() == window)
        return;
    const auto info = server.describeWindow(window);
    if (!info || CaptureService::isOwnWindow(*info))
        return;
    server.activateWindow(window);
}

} // namespace vintrel
