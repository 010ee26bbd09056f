#pragma once

#include "Foundation/Scheduler.h"
#include "Foundation/ScopedConnections.h"
#include "Platform/Permissions.h"
#include "Preferences/SetupPageParts.h"

#include <QWidget>

#include <functional>

namespace vintrel {

class AppModel;

class DesignText;
class PeltoButton;
class PathLabel;
class PeltoGlassPermissionCard;

// The first setup page: whether the X server lets the screen be read and offers XTEST, each
// on a card that says so or why not, the save folder, and "Later", "Quit and reopen" and
// "Next".
// While shown it reads both checks every 0.5 s and whenever the program becomes active; it
// stops when hidden, the window's closing included. GUI thread.
class PermissionSetupPage : public QWidget, public SetupPageWidget {
    Q_OBJECT
public:
    static constexpr double pollSeconds = 0.5;

    // `onLater` ends the setup.
    PermissionSetupPage(AppModel &model, std::function<void()> onNext,
                        std::function<void()> onLater, QWidget *parent = nullptr);

    QAbstractButton *defaultButton() const override;
    bool screenOK() const { return m_screenOK; }
    bool accessibilityOK() const { return m_accessibilityOK; }
    bool allGranted() const { return m_screenOK && m_accessibilityOK; }
    bool isPolling() const { return m_poll.isPending(); }
    QString folder() const { return m_folder; }

    // A card's text: what the X server offers, or the reason it is missing.
    static QString screenText(bool offered);
    static QString xtestText(bool offered);

    void refreshPermissionState();
    void pickFolder();
    // "Quit and reopen": when the program cannot be reopened it stays, and the status line
    // says why.
    void quitAndReopen(const Permissions::RelaunchSetup &how = {});

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeFolderSection();
    QWidget *makeFooter();
    void startPolling();
    void stopPolling();
    void applyState();

    AppModel &m_model;
    std::function<void()> m_onNext;
    std::function<void()> m_onLater;
    bool m_screenOK;
    bool m_accessibilityOK;
    QString m_folder;
    ScopedTask m_poll;
    PeltoGlassPermissionCard *m_screenCard = nullptr;
    PeltoGlassPermissionCard *m_accessibilityCard = nullptr;
    PathLabel *m_folderText = nullptr;
    DesignText *m_note = nullptr;
    PeltoButton *m_reopen = nullptr;
    PeltoButton *m_next = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
