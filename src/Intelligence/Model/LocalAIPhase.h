#pragma once

#include <QString>

#include <optional>

namespace vintrel {

// The state of installing the on-device model: idle, downloading or copying with the fraction
// done, installed, or failed with a message for the user. A plain value; the downloader holds
// the current one and views copy it out.
class LocalAIPhase {
public:
    enum class Kind {
        idle,        // nothing runs and the model is not completely installed
        downloading, // fraction 0 … 1
        copying,     // fraction 0 … 1
        downloaded,  // the model is completely installed
        failed,      // the last download, copy or removal failed
    };

    LocalAIPhase() = default;

    static LocalAIPhase idle() { return LocalAIPhase(); }
    // The fraction is clamped to 0 … 1; a value that is not a number reads as 0.
    static LocalAIPhase downloading(double fraction);
    static LocalAIPhase copying(double fraction);
    static LocalAIPhase downloaded();
    static LocalAIPhase failed(const QString &message);

    Kind kind() const { return m_kind; }
    // 0 for the cases without a fraction.
    double fraction() const { return m_fraction; }
    // Empty unless failed.
    const QString &message() const { return m_message; }

    // Downloading or copying, whatever the fraction.
    bool isBusy() const;
    // The fraction of a download or copy; nothing otherwise. Views show a progress bar
    // exactly when there is one.
    std::optional<double> transferFraction() const;
    // "Downloading… 42%", "Copying…" and so on; empty without a transfer. The percentage is
    // truncated toward zero.
    QString transferLabel() const;

    // Same case with equal payloads.
    bool operator==(const LocalAIPhase &other) const = default;

private:
    LocalAIPhase(Kind kind, double fraction, QString message)
        : m_kind(kind), m_fraction(fraction), m_message(std::move(message))
    {
    }

    Kind m_kind = Kind::idle;
    double m_fraction = 0;
    QString m_message;
};

} // namespace vintrel
