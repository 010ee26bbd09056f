#pragma once

#include "Preferences/SetupPageParts.h"

#include <QWidget>

#include <functional>

namespace vintrel {

class AppModel;

class PeltoButton;
class PeltoGlassToggleCard;

// The third setup page: opening at login (the XDG autostart entry) and automatic update
// checks, each in force the moment it is flipped. Both switches are read again every time the
// page is shown; a login change that failed shows the real state at once. GUI thread.
class AlmostReadySetupPage : public QWidget, public SetupPageWidget {
    Q_OBJECT
public:
    AlmostReadySetupPage(AppModel &model, std::function<void()> onBack,
                         std::function<void()> onNext, QWidget *parent = nullptr);

    QAbstractButton *defaultButton() const override;
    PeltoGlassToggleCard *launchAtLoginCard() const { return m_launch; }
    PeltoGlassToggleCard *autoUpdatesCard() const { return m_updates; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppModel &m_model;
    PeltoGlassToggleCard *m_launch;
    PeltoGlassToggleCard *m_updates;
    PeltoButton *m_next;
};

} // namespace vintrel
