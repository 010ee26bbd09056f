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
