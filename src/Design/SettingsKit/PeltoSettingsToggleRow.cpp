/*
 * Puts a switch in a settings row's trailing slot and reports only the user's clicks: the handler
 * reads the new state, emits toggled, then calls onChange if one was given.
 */
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"

#include "Design/Controls/PeltoSwitch.h"

namespace vintrel {

PeltoSettingsToggleRow::PeltoSettingsToggleRow(const QString &title,
                                               std::optional<QString> subtitle, bool showDivider,
                                               bool on, std::function<void(bool)> onChange,
                                               QWidget *parent)
    : PeltoSettingsRow(title, std::move(subtitle), showDivider, new PeltoSwitch, parent),
      m_onChange(std::move(onChange))
{
    toggle()->setChecked(on);
    toggle()->setAccessibleName(title);
    // clicked is not emitted by setChecked, so setOn and the constructor's initial value never
    // reach this handler.
    connect(toggle(), &QAbstractButton::clicked, this, [this] {
        const bool value = isOn();
        emit toggled(value);
        if (m_onChange)
            m_onChange(value);
    });
}

bool PeltoSettingsToggleRow::isOn() const
{
    return toggle()->isChecked();
}

void PeltoSettingsToggleRow::setOn(bool on)
{
    toggle()->setChecked(on);
}

PeltoSwitch *PeltoSettingsToggleRow::toggle() const
{
    // The cast holds because the constructor always hands the row a new PeltoSwitch as its
    // trailing widget.
    return static_cast<PeltoSwitch *>(trailing());
}

} // namespace vintrel
