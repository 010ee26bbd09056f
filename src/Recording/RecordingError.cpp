#include "Recording/RecordingError.h"

namespace vintrel {

QString RecordingError::message() const
{
    switch (m_kind) {
    case Kind::noDisplay:
        return CaptureError::noDisplay().message();
    case Kind::denied:
        // The general text names the permission; a known cause (no X session) replaces it.
        return m_detail.isEmpty() ? CaptureError::denied().message() : m_detail;
    case Kind::exportFailed:
        return CaptureError::exportFailed().message();
    case Kind::media:
    case Kind::file:
        return m_detail;
    }
    return {};
}

} // namespace vintrel
