#pragma once

#include "Preferences/PreferenceTab.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <vector>

namespace vintrel {

class AnimatedValue;
class PeltoGlassSurface;

// One button of the settings tab bar: the tab's symbol over its title, filled and in the
// accent colour when selected. A ring marks it only while the keyboard brought the focus to it:
// the focus the window hands its first button when it opens shows nothing.
class SettingsTabButton : public QAbstractButton {
public:
    SettingsTabButton(PreferenceTab tab, QWidget *parent = nullptr);

    PreferenceTab tab() const { return m_tab; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether the focus ring shows: the button has the focus and it came from the keyboard.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    PreferenceTab m_tab;
    bool m_selected = false;
    bool m_keyboardFocus = false;
};

// The row of the seven settings tabs on a glass card. The selected tab sits on a pill that
// glides to the next selection (a spring of 0.32 s response; no motion with reduce motion on).
// Pressing a tab calls `onSelect`, also for the tab already selected; the bar changes its
// selection only through setSelection().
class SettingsTabBar : public QWidget {
public:
    SettingsTabBar(PreferenceTab selection, std::function<void(PreferenceTab)> onSelect,
                   QWidget *parent = nullptr);

    PreferenceTab selection() const { return m_selection; }
    void setSelection(PreferenceTab tab);
    SettingsTabButton *button(PreferenceTab tab) const;
    // Where the pill is now, in the card's coordinates.
    QRectF pillRect() const;
    bool isPillMoving() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Pill;
    QRectF targetRect() const;
    void placePill();

    PreferenceTab m_selection;
    std::function<void(PreferenceTab)> m_onSelect;
    PeltoGlassSurface *m_card;
    Pill *m_pill;
    std::vector<SettingsTabButton *> m_buttons;
    QRectF m_from;
    AnimatedValue *m_travel;
};

} // namespace vintrel
