#pragma once

#include "Foundation/ScopedConnections.h"

#include <QWidget>

class QCheckBox;
class QProgressBar;
class QStackedWidget;

namespace vintrel {

class DesignText;
class LocalAIDiscovery;
class LocalAIDownloader;
class LocalAIFoundCopyBanner;
class PeltoButton;
class PeltoGlassSurface;
class PeltoSettingsCallout;
class PeltoSettingsNote;
class PeltoSettingsRow;

// The "Models" block at the top of the Intelligence pane: the one catalogue model as a row of
// a small table with a control for its state (Download, a spinner, or the switch that uses
// it), the transfer's progress with Cancel, a failure in red, "Remove…", the found-copy banner
// or a searching line above it, and the buttons that choose or show the models folder. The
// local model server's address and model are always shown; while no server offers the model,
// a notice that says how to start one replaces the model's table.
//
// It follows the downloader and the discovery through their change signals and never keeps a
// copy of their state. `useModel` mirrors the stored "use the installed model" switch: both
// become true when the user starts a download or copy and false when the model is removed.
class IntelligenceModelsBlock : public QWidget {
    Q_OBJECT
public:
    IntelligenceModelsBlock(LocalAIDownloader &downloader, LocalAIDiscovery &discovery,
                            QWidget *parent = nullptr);

    bool useModel() const { return m_useModel; }
    // Shows `use` without storing it (the pane reads the stored switch on show).
    void setUseModel(bool use);

private:
    void refreshView();
    void startDownload();
    void copyFound();
    void pickFolder();
    void revealFolder();
    void confirmRemove();
    QWidget *makeColumnHeader();
    QWidget *makeModelRow();
    QWidget *makeProgressRow();

    LocalAIDownloader &m_downloader;
    LocalAIDiscovery &m_discovery;
    bool m_useModel = false;

    PeltoButton *m_changeFolder;
    PeltoSettingsCallout *m_notAvailable;
    LocalAIFoundCopyBanner *m_banner = nullptr;
    DesignText *m_searching;
    PeltoGlassSurface *m_panel;
    QStackedWidget *m_trailing;
    QWidget *m_spinner;
    QCheckBox *m_useCheck;
    PeltoButton *m_download;
    QWidget *m_progressDivider;
    QWidget *m_progressRow;
    QProgressBar *m_progressBar;
    DesignText *m_percent;
    QWidget *m_failedDivider;
    PeltoSettingsNote *m_failedNote = nullptr;
    QWidget *m_installedDivider;
    PeltoSettingsRow *m_installedRow;
    ScopedConnections m_followed;
};

} // namespace vintrel
