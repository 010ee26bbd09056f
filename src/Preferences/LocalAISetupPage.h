#pragma once

#include "Foundation/ScopedConnections.h"
#include "Preferences/SetupPageParts.h"

#include <QWidget>

#include <functional>

class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace vintrel {

class DesignText;
class LocalAIFoundCopyBanner;
class PeltoButton;

// The second setup page: says how to connect a local model server and takes its address and
// model, offers to copy a found copy of the model into the models folder it also lets the user
// choose, and shows a transfer under way. It only shows and drives the shared installer,
// finder and server status. "Next" shows once the server offers the model; "Skip for now"
// cancels a running transfer, then moves on. GUI thread.
class LocalAISetupPage : public QWidget, public SetupPageWidget {
    Q_OBJECT
public:
    LocalAISetupPage(std::function<void()> onBack, std::function<void()> onContinue,
                     QWidget *parent = nullptr);

    QAbstractButton *defaultButton() const override;
    void pickFolder();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeDownloadCard();
    QWidget *makeBadges();
    QWidget *makeFooter();
    void update();

    std::function<void()> m_onBack;
    std::function<void()> m_onContinue;
    QPushButton *m_folderButton = nullptr;
    QStackedWidget *m_status = nullptr;
    PeltoButton *m_start = nullptr;
    QProgressBar *m_progress = nullptr;
    LocalAIFoundCopyBanner *m_banner = nullptr;
    DesignText *m_searching = nullptr;
    DesignText *m_failure = nullptr;
    PeltoButton *m_next = nullptr;
    PeltoButton *m_skip = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
