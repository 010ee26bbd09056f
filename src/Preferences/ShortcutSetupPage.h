#pragma once

#include "App/HotkeyAction.h"
#include "App/KeyCombo.h"
#include "Preferences/SetupPageParts.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QHBoxLayout;

namespace vintrel {

class DesignText;
class PeltoButton;
class ShortcutRecorder;

// The last setup page: the region-capture combination as keycaps, one recorder per global
// shortcut, "Restore defaults", and "I’m ready", which plays the confetti and ends the setup.
// A change is stored and every hotkey registered again at once; a row is marked when the
// window system refused its combination or another action shares it. GUI thread.
class ShortcutSetupPage : public QWidget, public SetupPageWidget {
    Q_OBJECT
public:
    // `onFinish` ends the setup, after the confetti.
    ShortcutSetupPage(std::function<void()> onBack, std::function<void()> onFinish,
                      QWidget *parent = nullptr);

    QAbstractButton *defaultButton() const override;
    KeyCombo captureCombo() const;
    QStringList keycaps() const;
    QString sentence() const;
    ShortcutRecorder *recorder(HotkeyAction action) const { return m_recorders.at(action); }

    void reload();
    void apply(std::optional<KeyCombo> combo, HotkeyAction action);
    void restoreDefaults();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeShortcutList();
    void showCombos();

    std::map<HotkeyAction, KeyCombo> m_combos;
    QSet<QString> m_failed;
    std::map<HotkeyAction, ShortcutRecorder *> m_recorders;
    DesignText *m_sentence = nullptr;
    QHBoxLayout *m_keycaps = nullptr;
    PeltoButton *m_ready = nullptr;
};

} // namespace vintrel
