#include "Capture/ScrollingCaptureError.h"

namespace vintrel {

QString ScrollingCaptureError::message() const
{
    switch (m_kind) {
    case Kind::noScroll:
        return QStringLiteral("The page did not scroll. Try reverse scroll in Settings.");
    case Kind::cancelled:
        return QStringLiteral("Scrolling capture cancelled.");
    case Kind::capture:
        return m_captureError ? m_captureError->message() : CaptureError::noDisplay().message();
    case Kind::cannotScroll:
        return m_detail.isEmpty() ? QStringLiteral("The page could not be scrolled.") : m_detail;
    case Kind::stitchFailed:
        return QStringLiteral("The pages could not be joined into one image: there is not "
                              "enough memory for it.");
    }
    return {};
}

} // namespace vintrel
