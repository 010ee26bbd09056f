#include "Capture/CaptureError.h"

namespace vintrel {

QString CaptureError::message() const
{
    if (!m_detail.isEmpty())
        return m_detail;
    switch (m_code) {
    case Code::noDisplay:
        return QStringLiteral("No display available to capture.");
    case Code::noWindow:
        return QStringLiteral("No window available to capture.");
    case Code::denied:
        return QStringLiteral("Screen Recording permission is required.");
    case Code::exportFailed:
        return QStringLiteral(
            "Video export didn't finish \u2014 the recording may be incomplete or corrupt.");
    case Code::windowSystem:
        return QStringLiteral("The window system refused the capture.");
    case Code::invalidArea:
        return QStringLiteral("The area to capture is not a valid rectangle.");
    case Code::windowHidden:
        return QStringLiteral("The window is minimised or hidden, so it cannot be captured. Show "
                              "it, then try again.");
    }
    return {};
}

} // namespace vintrel
