#pragma once

#include "App/HotkeyAction.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vintrel {

class GlobalHotkeys;

// Registers the combination in force of every HotkeyAction with the window system and turns
// each press into its command. The settings and the setup assistant change the stored
// combinations and then call reinstall(); they mark the actions named in failedActions().
// GUI thread only.
class HotkeyCenter : public QObject {
    Q_OBJECT

public:
    // Runs the command of an action; the program's is the command table's.
    using Dispatcher = std::function<void(HotkeyAction)>;

    // Null `hotkeys` means the shared GlobalHotkeys.
    explicit HotkeyCenter(GlobalHotkeys *hotkeys = nullptr, QObject *parent = nullptr);
    ~HotkeyCenter() override;

    static HotkeyCenter &shared();
    static void setSharedForTesting(std::shared_ptr<HotkeyCenter> center);

    void setDispatcher(Dispatcher dispatcher) { m_dispatcher = std::move(dispatcher); }

    // Drops every registration, then registers the effective combination of each action in id
    // order. An empty combination is not registered; a refused one puts the action's raw
    // value in failedActions, a granted one takes it out.
    void install();
    void reinstall() { install(); }
    bool isInstalled() const { return m_installed; }

    // Raw values of the actions whose current, non-empty combination was refused at the last
    // install.
    const QSet<QString> &failedActions() const { return m_failedActions; }
    // The ids registered by the last install, in registration order.
    const std::vector<std::uint32_t> &registeredIds() const { return m_registered; }

    // Runs the command of the action with registration id `id`, after the current event has
    // been handled; an id that names no action starts nothing.
    void dispatch(std::uint32_t id);

signals:
    void failedActionsChanged();

private:
    void uninstall();
    GlobalHotkeys &hotkeys() const;

    GlobalHotkeys *m_hotkeys;
    bool m_installed = false;
    std::vector<std::uint32_t> m_registered;
    QSet<QString> m_failedActions;
    Dispatcher m_dispatcher;
};

} // namespace vintrel
