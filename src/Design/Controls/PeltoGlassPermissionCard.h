#pragma once

#include "Design/Surfaces/PeltoGlassSurface.h"

#include <functional>

namespace vintrel {

class AnimatedValue;
class DesignText;
class PeltoAnimatedGrantRow;
class PeltoButton;

// A glass card presenting one system permission. Until it is granted it offers "Allow
// permissions"; once granted it shows the animated granted row, whose guide button runs the
// same action, and a faint green edge. Without an action (nothing the user can open would
// help) neither button is offered. The caller checks the permission and sets granted.
class PeltoGlassPermissionCard : public PeltoGlassSurface {
    Q_OBJECT
public:
    static constexpr double transitionSeconds = 0.35;

    PeltoGlassPermissionCard(const QString &title, const QString &detail,
                             const QString &systemImage, bool granted, std::function<void()> action,
                             QWidget *parent = nullptr);

    bool isGranted() const { return m_granted; }
    void setGranted(bool granted);
    QString detail() const;
    void setDetail(const QString &detail);
    // How far the green edge has faded in, 0 to 1.
    qreal edgeStrength() const;
    // Null for a card made without an action.
    PeltoButton *allowButton() const { return m_allow; }
    PeltoAnimatedGrantRow *grantRow() const { return m_row; }

private:
    void applyTransition();

    bool m_granted;
    DesignText *m_detail;
    PeltoButton *m_allow;
    PeltoAnimatedGrantRow *m_row;
    AnimatedValue *m_transition;
};

} // namespace vintrel
