/*
 * Keeps one global key grab per hotkey action and turns each grabbed press into a command. install
 * first drops every earlier grab and routes the grabber's presses to dispatch. It then grabs each
 * action's effective combination, with the stored modifier bits translated to the platform's, and
 * records which actions were refused. dispatch maps a press id back to an action and hands it to
 * the dispatcher on a later event-loop turn. The shared instance lives in a slot that tests can
 * replace.
 */
#include "App/HotkeyCenter.h"

#include "Foundation/SharedInstance.h"
#include "Platform/GlobalHotkeys.h"

#include <QTimer>

namespace vintrel {

namespace {

SharedInstance<HotkeyCenter> &hotkeyCenterSlot()
{
    static SharedInstance<HotkeyCenter> instance([] { return std::make_shared<HotkeyCenter>(); });
    return instance;
}

// Only these four stored bits are translated and any others are dropped: stored 0x0B00 (option,
// shift, command) becomes alt|shift|ctrl.
std::uint32_t platformModifiers(std::uint32_t stored)
{
    std::uint32_t mods = 0;
    if (stored & KeyCombo::commandBit)
        mods |= GlobalHotkeys::ctrl;
    if (stored & KeyCombo::optionBit)
        mods |= GlobalHotkeys::alt;
    if (stored & KeyCombo::shiftBit)
        mods |= GlobalHotkeys::shift;
    if (stored & KeyCombo::controlBit)
        mods |= GlobalHotkeys::super;
    return mods;
}

} // namespace

HotkeyCenter::HotkeyCenter(GlobalHotkeys *hotkeys, QObject *parent)
    : QObject(parent), m_hotkeys(hotkeys)
{
}

HotkeyCenter::~HotkeyCenter()
{
    // Releases the grabs and clears the handler, whose lambda captures this, so no later press
    // calls into a destroyed center.
    if (m_installed)
        uninstall();
}

HotkeyCenter &HotkeyCenter::shared()
{
    return hotkeyCenterSlot().get();
}

void HotkeyCenter::setSharedForTesting(std::shared_ptr<HotkeyCenter> center)
{
    hotkeyCenterSlot().replace(std::move(center));
}

GlobalHotkeys &HotkeyCenter::hotkeys() const
{
    return m_hotkeys ? *m_hotkeys : GlobalHotkeys::shared();
}

void HotkeyCenter::uninstall()
{
    // Only ids granted by the last install are released, because refused ones were never recorded.
    for (const std::uint32_t id : m_registered)
        hotkeys().ungrab(id);
    m_registered.clear();
    hotkeys().setHandler({});
    m_installed = false;
}

void HotkeyCenter::install()
{
    // Starting from nothing lets install run again without grabbing ids that are already held.
    uninstall();
    hotkeys().setHandler([this](std::uint32_t id) { dispatch(id); });
    m_installed = true;
    // This copy lets the signal fire only when the set of refused actions really changed.
    const QSet<QString> before = m_failedActions;
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        const QString raw = rawText(action);
        const KeyCombo combo = hotkeyActions::effectiveCombo(action);
        const auto xKey = KeyCombo::xKeyCode(combo.keyCode);
        // A switched-off action is not a failure, so any earlier refusal is cleared.
        if (combo.isEmpty()) {
            m_failedActions.remove(raw);
            continue;
        }
        const std::uint32_t id = hotkeyActions::id(action);
        // A key with no place on this keyboard cannot be pressed: refused like a taken one.
        if (xKey && hotkeys().grab(id, *xKey, platformModifiers(combo.modifiers))) {
            m_failedActions.remove(raw);
            m_registered.push_back(id);
        } else {
            m_failedActions.insert(raw);
        }
    }
    if (before != m_failedActions)
        emit failedActionsChanged();
}

void HotkeyCenter::dispatch(std::uint32_t id)
{
    const auto action = hotkeyActions::fromId(id);
    if (!action)
        return;
    // The command starts after the key event has been handled, as one from a menu does.
    QTimer::singleShot(0, this, [this, action = *action] {
        if (m_dispatcher)
            m_dispatcher(action);
    });
}

} // namespace vintrel
