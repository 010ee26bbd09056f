#pragma once

#include "App/HotkeyAction.h"
#include "App/KeyCombo.h"
#include "Design/SettingsKit/PeltoSettingsPage.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>

namespace vintrel {

class ShortcutRecorder;

// The Shortcuts tab: one recorder per global shortcut, "Restore defaults", and a way to the
// desktop's own keyboard settings. A recorded or cleared combination is stored at once, every
// shortcut is registered again, and the rows are read back: a row is marked when the window
// system refused its combination (another program holds it) or when another action uses the
// same combination (X grants a second grab to the same program, so only one would fire).
// GUI thread only.
class ShortcutSettings : public PeltoSettingsPage {
    Q_OBJECT
public:
    static constexpr const char *sharedComboTooltip =
        "Another Vintrel shortcut uses this combination.";

    explicit ShortcutSettings(QWidget *parent = nullptr);

    ShortcutRecorder *recorder(HotkeyAction action) const;
    QWidget *restoreButton() const { return m_restore; }
    QWidget *keyboardSettingsButton() const { return m_keyboard; }

    // The actions whose non-empty combination another action also has.
    static std::set<HotkeyAction>
    sharedCombinations(const std::map<HotkeyAction, KeyCombo> &combos);
    // The desktop's keyboard settings tool: the first of GNOME's, KDE's and Xfce's whose
    // program `exists`, with its arguments; none when none is installed.
    struct Tool {
        QString program;
        QStringList arguments;
        friend bool operator==(const Tool &, const Tool &) = default;
    };
    static std::optional<Tool>
    keyboardSettingsTool(const std::function<bool(const QString &)> &exists);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeShortcutsSection();
    QWidget *makeDesktopSection();
    void apply(std::optional<KeyCombo> combo, HotkeyAction action);
    void restoreDefaults();
    void reload();
    void openKeyboardSettings();

    std::map<HotkeyAction, KeyCombo> m_combos;
    QSet<QString> m_failed;
    std::map<HotkeyAction, ShortcutRecorder *> m_recorders;
    QWidget *m_restore = nullptr;
    QWidget *m_keyboard = nullptr;
};

} // namespace vintrel
