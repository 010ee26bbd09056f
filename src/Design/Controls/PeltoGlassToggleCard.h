#pragma once

#include "Design/Surfaces/PeltoGlassSurface.h"

namespace vintrel {

class PeltoSwitch;

// A glass card presenting one on/off option: icon well, title, detail and a switch. Only the
// switch reacts to clicks. toggled() reports the user's changes; setOn() from code does not.
class PeltoGlassToggleCard : public PeltoGlassSurface {
    Q_OBJECT
public:
    PeltoGlassToggleCard(const QString &title, const QString &detail, const QString &systemImage,
                         bool isOn, QWidget *parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    PeltoSwitch *toggle() const { return m_switch; }

signals:
    void toggled(bool on);

private:
    PeltoSwitch *m_switch;
};

} // namespace vintrel
