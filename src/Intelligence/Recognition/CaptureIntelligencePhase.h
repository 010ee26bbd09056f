#pragma once

#include <QString>
#include <QUuid>

namespace vintrel {

// The state of capture naming: nothing running, one capture being named, or the last run's
// failure with its message. Equal when the same case with equal payloads.
class CaptureIntelligencePhase {
public:
    enum class Kind { idle, running, failed };

    static CaptureIntelligencePhase idle() { return {}; }
    static CaptureIntelligencePhase running(const QUuid &captureID)
    {
        return {Kind::running, captureID, {}};
    }
    static CaptureIntelligencePhase failed(const QString &message)
    {
        return {Kind::failed, {}, message};
    }

    Kind kind() const { return m_kind; }
    // Set while running.
    const QUuid &captureID() const { return m_captureID; }
    // Set when failed.
    const QString &message() const { return m_message; }

    friend bool operator==(const CaptureIntelligencePhase &,
                           const CaptureIntelligencePhase &) = default;

private:
    CaptureIntelligencePhase() = default;
    CaptureIntelligencePhase(Kind kind, QUuid captureID, QString message)
        : m_kind(kind), m_captureID(captureID), m_message(std::move(message))
    {
    }

    Kind m_kind = Kind::idle;
    QUuid m_captureID;
    QString m_message;
};

} // namespace vintrel
