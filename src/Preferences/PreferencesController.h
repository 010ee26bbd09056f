#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vintrel {

// The one controller of the settings window. GUI thread only.
class PreferencesController : public QObject {
    Q_OBJECT

public:
    explicit PreferencesController(QObject *parent = nullptr);

    static PreferencesController &shared();
    // Replaces the process-wide controller; null restores a fresh one.
    static void setSharedForTesting(std::shared_ptr<PreferencesController> controller);

    // Opens the settings on the pane named by `tab` ("general", "capture", "intelligence",
    // "shortcuts", "translate", "advanced", "about"), or without naming one. Never fails.
    void show(const std::optional<QString> &tab);
    // The pane the settings view is to open on, as the last show() named it.
    const std::optional<QString> &requestedTab() const { return m_requestedTab; }

private:
    std::optional<QString> m_requestedTab;
};

} // namespace vintrel
