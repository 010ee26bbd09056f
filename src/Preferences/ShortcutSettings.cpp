/*
 * Builds the Shortcuts tab from one ShortcutRecorder per HotkeyAction plus two buttons, and keeps
 * the rows in step with what is stored. Each recorded change, and Restore defaults, writes to
 * CapturePreferences and asks HotkeyCenter to register every shortcut again. reload() then reads
 * back the effective combinations and the failed actions to mark conflicts. reload() also runs on
 * each show, so changes made elsewhere appear when the tab opens.
 */
#include "Preferences/ShortcutSettings.h"

#include "App/CapturePreferences.h"
#include "App/HotkeyCenter.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/SettingsKit/PeltoSettingsNote.h"
#include "Design/SettingsKit/PeltoSettingsRow.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Platform/Desktop.h"
#include "Preferences/SettingsControls.h"
#include "Preferences/ShortcutRecorder.h"

#include <QFileInfo>

#include <array>
namespace vintrel {

ShortcutSettings::ShortcutSettings(QWidget *parent) : PeltoSettingsPage(parent)
{
    setObjectName(QStringLiteral("shortcutSettings"));
    addWidget(makeShortcutsSection());
    addWidget(makeDesktopSection());
}

QWidget *ShortcutSettings::makeShortcutsSection()
{
    auto *section = new PeltoSettingsSection(
        tr("Global shortcuts"),
        tr("Click a shortcut and press a new combination. Backspace clears it, Esc cancels."));
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        // Until the page comes on screen the row shows what is in force.
        auto *recorder = new ShortcutRecorder(hotkeyActions::effectiveCombo(action));
        recorder->setObjectName(QStringLiteral("shortcut.") + rawText(action));
        recorder->setAccessibleName(hotkeyActions::label(action));
        recorder->setOnChange(
            [this, action](std::optional<KeyCombo> combo) { apply(combo, action); });
        m_recorders[action] = recorder;
        section->addRow(
            new PeltoSettingsRow(hotkeyActions::label(action), std::nullopt, true, recorder));
    }
    auto *restore = PeltoButton::make<PeltoCompactButtonStyle>(tr("Restore defaults"));
    restore->setObjectName(QStringLiteral("restoreDefaults"));
    connect(restore, &QAbstractButton::clicked, this, [this] { restoreDefaults(); });
    m_restore = restore;
    section->addRow(new PeltoSettingsRow(tr("Reset"), std::nullopt, false, restore));
    return section;
}

QWidget *ShortcutSettings::makeDesktopSection()
{
    auto *section = new PeltoSettingsSection(tr("Desktop screenshot shortcuts"));
    section->addRow(new PeltoSettingsNote(
        tr("Turn off the desktop’s own screenshot keys (such as Print) in its keyboard settings "
           "if you would rather give those to Vintrel.")));
    section->addRow(new SettingsDivider);
    auto *open = PeltoButton::make<PeltoCompactButtonStyle>(tr("Open Keyboard settings"));
    open->setObjectName(QStringLiteral("openKeyboardSettings"));
    connect(open, &QAbstractButton::clicked, this, [this] { openKeyboardSettings(); });
    m_keyboard = open;
    section->addRow(new PeltoSettingsRow(tr("Keyboard settings"), std::nullopt, false, open));
    return section;
}

ShortcutRecorder *ShortcutSettings::recorder(HotkeyAction action) const
{
    // at() throws std::out_of_range for an action that has no row.
    return m_recorders.at(action);
}

void ShortcutSettings::showEvent(QShowEvent *event)
{
    PeltoSettingsPage::showEvent(event);
    // The rows are read again on every show, so combinations stored elsewhere, such as by the
    // setup page, appear here.
    reload();
}

void ShortcutSettings::apply(std::optional<KeyCombo> combo, HotkeyAction action)
{
    if (!combo)
        CapturePreferences::disableHotkey(rawText(action));
    else
        CapturePreferences::setHotkey(rawText(action), combo->keyCode, combo->modifiers);
    // Registration runs before reload() so that failedActions() describes the new combination
    // rather than the old one.
    HotkeyCenter::shared().reinstall();
    reload();
}

void ShortcutSettings::restoreDefaults()
{
    // Every action is reset first, then all are registered in a single pass.
    for (const HotkeyAction action : allCases<HotkeyAction>())
        CapturePreferences::resetHotkey(rawText(action));
    HotkeyCenter::shared().reinstall();
    reload();
}

void ShortcutSettings::reload()
{
    m_combos.clear();
    for (const HotkeyAction action : allCases<HotkeyAction>())
        m_combos[action] = hotkeyActions::effectiveCombo(action);
    m_failed = HotkeyCenter::shared().failedActions();
    const std::set<HotkeyAction> shared = sharedCombinations(m_combos);
    for (const auto &[action, recorder] : m_recorders) {
        recorder->setCombo(m_combos[action]);
        // A refusal takes precedence over a shared combination. It gets the default conflict
        // tooltip, because setConflicted receives no text.
        if (m_failed.contains(rawText(action)))
            recorder->setConflicted(true);
        else if (shared.count(action))
            recorder->setConflicted(true, tr(sharedComboTooltip));
        else
            recorder->setConflicted(false);
    }
}

std::set<HotkeyAction>
ShortcutSettings::sharedCombinations(const std::map<HotkeyAction, KeyCombo> &combos)
{
    std::set<HotkeyAction> shared;
    for (const auto &[action, combo] : combos) {
        // Empty combinations are skipped, so two cleared shortcuts never count as sharing.
        if (combo.isEmpty())
            continue;
        for (const auto &[other, otherCombo] : combos) {
            // For {A: Ctrl+1, B: Ctrl+1, C: Ctrl+2}, both A and B are added and C is not. Each
            // pair is compared, so the cost grows with the square of the number of actions.
            if (other != action && otherCombo == combo) {
                shared.insert(action);
                break;
            }
        }
    }
    return shared;
}

std::optional<ShortcutSettings::Tool>
ShortcutSettings::keyboardSettingsTool(const std::function<bool(const QString &)> &exists)
{
    const std::array<Tool, 3> tools{{
        {QStringLiteral("/usr/bin/gnome-control-center"), {QStringLiteral("keyboard")}},
        {QStringLiteral("/usr/bin/systemsettings"), {QStringLiteral("kcm_keys")}},
        {QStringLiteral("/usr/bin/xfce4-keyboard-settings"), {}},
    }};
    for (const Tool &tool : tools) {
        // The array's order decides: where both GNOME's and KDE's programs exist, GNOME's is
        // returned.
        if (exists(tool.program))
            return tool;
    }
    return std::nullopt;
}

void ShortcutSettings::openKeyboardSettings()
{
    // A file that exists but is not executable counts as absent.
    const auto tool = keyboardSettingsTool(
        [](const QString &program) { return QFileInfo(program).isExecutable(); });
    // No keyboard settings tool of a known desktop: nothing to open, as the button promises
    // nothing more.
    if (tool)
        Desktop::shared().startTool(tool->program, tool->arguments);
}

} // namespace vintrel
