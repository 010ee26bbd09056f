#pragma once

#include <QHashFunctions>
#include <QString>

namespace vintrel {

// Why a capture produced no image. Each error carries the text that callers show.
class CaptureError {
public:
    enum class Kind {
        noDisplay,
        noWindow,
        denied,
        exportFailed,
        // The window system refused a request; the message says what it answered.
        windowSystem,
        // A rectangle to capture with a number that is not finite.
        invalidArea,
        // The window is minimised or otherwise not on screen.
        windowHidden,
        // A pick was asked for while the picker was still busy with an earlier one (preparing,
        // or capturing the window picked): it was not started.
        pickerBusy,
        // A pick whose panels were open gave way to a newer request.
        pickReplaced,
    };

    static CaptureError noDisplay() { return CaptureError(Kind::noDisplay); }
    static CaptureError noWindow() { return CaptureError(Kind::noWindow); }
    // `reason` replaces the general text when the real cause is known (no X session).
    static CaptureError denied(const QString &reason = {})
    {
        return CaptureError(Kind::denied, reason);
    }
    static CaptureError exportFailed() { return CaptureError(Kind::exportFailed); }
    static CaptureError windowSystem(const QString &message)
    {
        return CaptureError(Kind::windowSystem, message);
    }
    static CaptureError invalidArea() { return CaptureError(Kind::invalidArea); }
    static CaptureError windowHidden() { return CaptureError(Kind::windowHidden); }
    static CaptureError pickerBusy() { return CaptureError(Kind::pickerBusy); }
    static CaptureError pickReplaced() { return CaptureError(Kind::pickReplaced); }

    // The request was turned down for another one (pickerBusy, pickReplaced): nothing failed,
    // so it is told in the log only, never in the status line or a notice.
    bool isTurnedDown() const { return m_kind == Kind::pickerBusy || m_kind == Kind::pickReplaced; }

    Kind kind() const { return m_kind; }
    QString message() const;

    // Compared and hashed by kind, as errors are.
    friend bool operator==(const CaptureError &a, const CaptureError &b)
    {
        return a.m_kind == b.m_kind;
    }
    friend size_t qHash(const CaptureError &error, size_t seed = 0)
    {
        return qHash(int(error.m_kind), seed);
    }

private:
    explicit CaptureError(Kind kind, QString detail = {})
        : m_kind(kind), m_detail(std::move(detail))
    {
    }

    Kind m_kind;
    QString m_detail;
};

} // namespace vintrel
