#pragma once

#include "Design/SettingsKit/PeltoSettingsPage.h"

namespace vintrel {

class IntelligenceModelsBlock;
class LocalAIDiscovery;
class LocalAIDownloader;
class PeltoSettingsToggleRow;

// The Intelligence pane of the settings window: the models block, then the AI metadata
// switches, browser access and automatic re-annotation. Each switch shows its stored value
// and writes a change through at once. Every time the pane comes on screen it reads the
// switches again, refreshes the model's state and starts a search for an existing copy when
// one is useful. Built on the shared downloader and discovery unless given others.
class IntelligenceSettings : public PeltoSettingsPage {
    Q_OBJECT
public:
    explicit IntelligenceSettings(QWidget *parent = nullptr);
    IntelligenceSettings(LocalAIDownloader &downloader, LocalAIDiscovery &discovery,
                         QWidget *parent = nullptr);

    IntelligenceModelsBlock *modelsBlock() const { return m_models; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeMetadataBlock();
    QWidget *makeBrowserBlock();
    QWidget *makeReannotationBlock();
    void readPreferences();

    LocalAIDownloader &m_downloader;
    LocalAIDiscovery &m_discovery;
    IntelligenceModelsBlock *m_models;
    PeltoSettingsToggleRow *m_generateMetadata = nullptr;
    PeltoSettingsToggleRow *m_pauseWhileRecording = nullptr;
    PeltoSettingsToggleRow *m_regenerateTitles = nullptr;
    PeltoSettingsToggleRow *m_regenerateSummaries = nullptr;
};

} // namespace vintrel
