/*
 * Turns a capture error into the text shown for it, preferring a detail given at construction over
 * the general, translatable text of its kind.
 */
#include "Capture/CaptureError.h"

#include <QCoreApplication>

namespace vintrel {

QString CaptureError::message() const
{
    // A detail wins for any kind: denied with a reason returns that reason, and windowSystem
    // returns the system's answer.
    if (!m_detail.isEmpty())
        return m_detail;
    // Each text goes through the "CaptureError" translation context, so translations are looked up
    // by that context and the English source text.
    switch (m_kind) {
    case Kind::noDisplay:
        return QCoreApplication::translate("CaptureError", "No display available to capture.");
    case Kind::noWindow:
        return QCoreApplication::translate("CaptureError", "No window available to capture.");
    case Kind::denied:
        return QCoreApplication::translate("CaptureError",
                                           "Screen Recording permission is required.");
    case Kind::exportFailed:
        return QCoreApplication::translate(
            "CaptureError",
            "Video export didn't finish — the recording may be incomplete or corrupt.");
    case Kind::windowSystem:
        return QCoreApplication::translate("CaptureError",
                                           "The window system refused the capture.");
    case Kind::invalidArea:
        return QCoreApplication::translate("CaptureError",
                                           "The area to capture is not a valid rectangle.");
    case Kind::windowHidden:
        return QCoreApplication::translate(
            "CaptureError", "The window is minimised or hidden, so it cannot be captured. Show "
                            "it, then try again.");
    // The two turned-down kinds give short lower-case phrases rather than sentences.
    case Kind::pickerBusy:
        return QCoreApplication::translate("CaptureError", "another pick is still under way");
    case Kind::pickReplaced:
        return QCoreApplication::translate("CaptureError", "a newer pick took its place");
    }
    // Reached only for a value outside the listed kinds, such as one cast from an integer; it
    // gives an empty string.
    return {};
}

} // namespace vintrel
