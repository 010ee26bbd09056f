/*
 * Turns a scrolling-capture error into the text shown to the user, translated under the
 * ScrollingCaptureError context.
 */
#include "Capture/ScrollingCaptureError.h"

#include "Foundation/Brand.h"

#include <QCoreApplication>

namespace vintrel {

QString ScrollingCaptureError::message() const
{
    switch (m_kind) {
    case Kind::noScroll:
        // For noScroll the cause picks the text: this program's window in the way, the pointer off
        // the page, or otherwise a plain no-movement text that suggests reverse scroll.
        if (m_cause == Cause::ownWindowInTheWay)
            return QCoreApplication::translate("ScrollingCaptureError",
                                               "The page did not scroll: a window of %1 stood "
                                               "under the pointer. Try again.")
                .arg(Brand::displayName());
        if (m_cause == Cause::pointerOffPage)
            return QCoreApplication::translate(
                "ScrollingCaptureError", "The page did not scroll: the pointer was not over it. "
                                         "Keep the pointer on the page while it is captured.");
        return QCoreApplication::translate(
            "ScrollingCaptureError", "The page did not scroll. Try reverse scroll in Settings.");
    case Kind::cancelled:
        return QCoreApplication::translate("ScrollingCaptureError", "Scrolling capture cancelled.");
    case Kind::capture:
        // A capture kind with no stored capture error falls back to the noDisplay error's text.
        return m_captureError ? m_captureError->message() : CaptureError::noDisplay().message();
    case Kind::cannotScroll:
        // The reason given to cannotScroll is shown as it stands; an empty one gets the general
        // text.
        return m_detail.isEmpty() ? QCoreApplication::translate("ScrollingCaptureError",
                                                                "The page could not be scrolled.")
                                  : m_detail;
    case Kind::stitchFailed:
        return QCoreApplication::translate(
            "ScrollingCaptureError", "The pages could not be joined into one image: there is not "
                                     "enough memory for it.");
    }
    // Reached only for a kind outside the switch, giving an empty message.
    return {};
}

} // namespace vintrel
