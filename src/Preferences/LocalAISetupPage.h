#pragma once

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

// The second setup page: offers to download the on-device model, or to copy a found copy, into
// the models folder it also lets the user choose. It only shows and drives the shared
// installer and finder, so a download started here goes on when the page is left by "Back".
// "Skip download" cancels a running transfer, then moves on. GUI thread.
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
};

} // namespace vintrel
