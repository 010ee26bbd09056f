#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vintrel {

// What the Software Update window shows. Two states are equal when they are the same case with
// equal payloads (texts and addresses by value, absent notes only equal absent notes, exact
// fractions); members a case does not carry stay empty.
class UpdateUIState {
public:
    enum class Kind { idle, checking, upToDate, available, downloading, installing, failed };

    static UpdateUIState idle() { return UpdateUIState(Kind::idle); }
    static UpdateUIState checking() { return UpdateUIState(Kind::checking); }
    // `current`: the running version.
    static UpdateUIState upToDate(const QString &current);
    static UpdateUIState available(const QString &version, const QString &current, const QUrl &url,
                                   const std::optional<QString> &notes);
    // `fraction`: 0 to 1.
    static UpdateUIState downloading(const QString &version, double fraction);
    static UpdateUIState installing(const QString &version);
    static UpdateUIState failed(const QString &message);

    Kind kind() const { return m_kind; }
    bool is(Kind kind) const { return m_kind == kind; }
    // The offered version: available, downloading, installing.
    const QString &version() const { return m_version; }
    // The running version: upToDate, available.
    const QString &current() const { return m_current; }
    const QUrl &url() const { return m_url; }
    const std::optional<QString> &notes() const { return m_notes; }
    double fraction() const { return m_fraction; }
    const QString &message() const { return m_message; }

    bool operator==(const UpdateUIState &other) const = default;

private:
    explicit UpdateUIState(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    QString m_version;
    QString m_current;
    QUrl m_url;
    std::optional<QString> m_notes;
    double m_fraction = 0;
    QString m_message;
};

} // namespace vintrel
