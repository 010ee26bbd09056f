#pragma once

#include "Design/SettingsKit/PeltoSettingsRow.h"

#include <functional>

namespace vintrel {

class PeltoSwitch;

// A settings row whose control is a switch. The switch shows the bound value, set with
// setOn(). A user's change first updates the value, then emits toggled() (where the caller
// writes its model) and then calls onChange. A change made by code through setOn() reports
// nothing, so a model that pushes its value back into the row cannot loop.
class PeltoSettingsToggleRow : public PeltoSettingsRow {
    Q_OBJECT
public:
    PeltoSettingsToggleRow(const QString &title, std::optional<QString> subtitle, bool showDivider,
                           bool isOn, std::function<void(bool)> onChange = {},
                           QWidget *parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    PeltoSwitch *toggle() const;

signals:
    void toggled(bool on);

private:
    std::function<void(bool)> m_onChange;
};

} // namespace vintrel
