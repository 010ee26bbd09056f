#pragma once

#include "Foundation/ScopedConnections.h"

#include <QDateTime>
#include <QWidget>

namespace vintrel {

class DesignText;
class PeltoButton;
class UpdateService;

// The About tab: the icon, name and version of the program, a short note, "Check for
// Updates…" and the update checker's status with the time of its last successful check in
// this run. It follows the shared update service, so a check started anywhere shows here while
// the pane is on screen. GUI thread only.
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
    void refresh();

    UpdateService &m_updates;
    PeltoButton *m_check;
    DesignText *m_status;
    DesignText *m_lastChecked;
    ScopedConnections m_followed;
};

} // namespace vintrel
