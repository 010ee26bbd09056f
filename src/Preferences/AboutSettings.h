#pragma once

#include "Foundation/ScopedConnections.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

namespace vintrel {

class DesignText;
class PeltoButton;
class UpdateService;

// The About tab: the icon, name and version of the program, a note on where screenshots and
// text go, "Check for Updates…" and the update checker's status with the time of its last
// successful check in this run. It follows the shared update service, so a check started
// anywhere shows here while the pane is on screen, and the note follows the addresses set in
// the settings. GUI thread only.
class AboutSettings : public QWidget {
    Q_OBJECT
public:
    explicit AboutSettings(QWidget *parent = nullptr);

    // "<short version> (<build number>)", with "1.0" and "1" for empty parts.
    static QString version(const QString &shortVersion, const QString &buildNumber);
    // This build's version text.
    static QString version();
    // "Last checked " and the moment, as the user's locale writes an abbreviated date and a
    // short time ("Last checked Mar 5, 2025 9:30 AM").
    static QString lastCheckedText(const QDateTime &moment);

    PeltoButton *checkButton() const { return m_check; }
    QString statusText() const;
    // Empty while no check of this run succeeded.
    QString lastCheckedLine() const;

private:
    // The note on where screenshots and text go: `serverHost` is the model server's host when
    // it is not on this computer, `cloud` whether the cloud translation engine has an address.
    static QString noteText(const std::optional<QString> &serverHost, bool cloud);
    void refresh();
    // The note follows the addresses of the model server and of the cloud translation.
    void refreshNote();

    UpdateService &m_updates;
    PeltoButton *m_check;
    DesignText *m_note = nullptr;
    DesignText *m_status;
    DesignText *m_lastChecked;
    ScopedConnections m_followed;
};

} // namespace vintrel
