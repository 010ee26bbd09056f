#pragma once

#include <QHashFunctions>
#include <QString>

namespace vintrel {

// Why a capture produced no image. Each error carries the text that callers show.
class CaptureError {
public:
    enum class Code {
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
    };

    static CaptureError noDisplay() { return CaptureError(Code::noDisplay); }
    static CaptureError noWindow() { return CaptureError(Code::noWindow); }
    // `reason` replaces the general text when the real cause is known (no X session).
    static CaptureError denied(const QString &reason = {})
    {
        return CaptureError(Code::denied, reason);
    }
    static CaptureError exportFailed() { return CaptureError(Code::exportFailed); }
    static CaptureError windowSystem(const QString &message)
    {
        return CaptureError(Code::windowSystem, message);
    }
    static CaptureError invalidArea() { return CaptureError(Code::invalidArea); }
    static CaptureError windowHidden() { return CaptureError(Code::windowHidden); }

    Code code() const { return m_code; }
    QString message() const;

    friend bool operator==(const CaptureError &, const CaptureError &) = default;
    friend size_t qHash(const CaptureError &error, size_t seed = 0)
    {
        return qHashMulti(seed, int(error.m_code), error.m_detail);
    }

private:
    explicit CaptureError(Code code, QString detail = {})
        : m_code(code), m_detail(std::move(detail))
    {
    }

    Code m_code;
    QString m_detail;
};

} // namespace vintrel
