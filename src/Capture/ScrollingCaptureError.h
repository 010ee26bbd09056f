#pragma once

#include "Capture/CaptureError.h"

#include <QString>

#include <optional>

namespace vintrel {

// Why a scrolling capture produced no image, with the text that callers show.
class ScrollingCaptureError {
public:
    enum class Kind {
        // The second page was the first one again: nothing moved after the scroll. Or no wheel
        // click could reach the page at all, the pointer resting on no window of it, or on a
        // window of this program.
        noScroll,
        // Escape ended the capture and its pages were dropped; callers show "Ready".
        cancelled,
        // A page could not be captured; the capture service's error says why.
        capture,
        // The page could not be scrolled: no synthetic input, or the window system refused it.
        cannotScroll,
        // No bitmap could be made for the stitched image.
        stitchFailed,
    };

    static ScrollingCaptureError noScroll() { return ScrollingCaptureError(Kind::noScroll); }
    // noScroll because the pointer rested on nothing the wheel could turn: a message of its own,
    // since turning the other way would not help.
    static ScrollingCaptureError pointerOffPage()
    {
        ScrollingCaptureError made(Kind::noScroll);
        made.m_cause = Cause::pointerOffPage;
        return made;
    }
    // noScroll because a window of this program stood under the pointer and would have taken
    // the wheel: the user did nothing wrong, so the message does not say they moved the pointer.
    static ScrollingCaptureError ownWindowInTheWay()
    {
        ScrollingCaptureError made(Kind::noScroll);
        made.m_cause = Cause::ownWindowInTheWay;
        return made;
    }
    static ScrollingCaptureError cancelled() { return ScrollingCaptureError(Kind::cancelled); }
    static ScrollingCaptureError capture(const CaptureError &error)
    {
        ScrollingCaptureError made(Kind::capture);
        made.m_captureError = error;
        return made;
    }
    static ScrollingCaptureError cannotScroll(const QString &reason)
    {
        return ScrollingCaptureError(Kind::cannotScroll, reason);
    }
    static ScrollingCaptureError stitchFailed()
    {
        return ScrollingCaptureError(Kind::stitchFailed);
    }

    Kind kind() const { return m_kind; }
    QString message() const;
    // The page capture's own error, for `capture`.
    const std::optional<CaptureError> &captureError() const { return m_captureError; }

    // Errors are equal when their kinds are.
    friend bool operator==(const ScrollingCaptureError &a, const ScrollingCaptureError &b)
    {
        return a.m_kind == b.m_kind;
    }

private:
    explicit ScrollingCaptureError(Kind kind, QString detail = {})
        : m_kind(kind), m_detail(std::move(detail))
    {
    }

    // What kept the wheel from the page, for noScroll.
    enum class Cause { none, pointerOffPage, ownWindowInTheWay };

    Kind m_kind;
    QString m_detail;
    Cause m_cause = Cause::none;
    std::optional<CaptureError> m_captureError;
};

} // namespace vintrel
