#include "Capture/CaptureError.h"

namespace vintrel {

QString CaptureError::message() const
{
    if (!m_detail.isEmpty())
        return m_detail;
    switch (m_kind) {
    case Kind::noDisplay:
        return QStringLiteral("No display available to capture.");
    case Kind::noWindow:
        return QStringLiteral("No window available to capture.");
    case Kind::denied:
        return QStringLiteral("Screen Recording permission is required.");
    case Kind::exportFailed:
        return QStringLiteral(
            "Video export didn't finish \u2014 the recording may be incomplete or corrupt.");
    case Kind::windowSystem:
        return QStringLiteral("The window system refused the capture.");
    case Kind::invalidArea:
        return QStringLiteral("The area to capture is not a valid rectangle.");
    case Kind::windowHidden:
        return QStringLiteral("The window is minimised or hidden, so it cannot be captured. Show "
                              "it, then try again.");
    }
    return {};
}

} // namespace vintrel
