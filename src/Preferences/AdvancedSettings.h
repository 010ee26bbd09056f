#pragma once

#include "Design/SettingsKit/PeltoSettingsPage.h"
#include "Foundation/ScopedConnections.h"

class QComboBox;

namespace vintrel {

class AppModel;

class DesignText;
class PeltoButton;
class PeltoSettingsNote;
class PeltoSettingsToggleRow;

// The Advanced tab: the export frame, the colour readout, the vintrel:// switch, the recent
// captures (on or off, what a click on one does, how many are on disk, clearing them) and the
// diagnostic log. Values are read once when the pane is built and each change is written at
// once; "Write diagnostic logs" always shows the stored setting. Each time the pane comes on
// screen it counts the stored captures. GUI thread only.
class AdvancedSettings : public PeltoSettingsPage {
    Q_OBJECT
public:
    explicit AdvancedSettings(AppModel &model, QWidget *parent = nullptr);

    // The controls, for tests.
    PeltoSettingsToggleRow *applyFrameRow() const { return m_applyFrame; }
    QComboBox *colorFormatPicker() const { return m_colorFormat; }
    PeltoSettingsToggleRow *contrastRow() const { return m_contrast; }
    PeltoSettingsToggleRow *showLogicalRow() const { return m_showLogical; }
    PeltoSettingsToggleRow *urlSchemeRow() const { return m_urlScheme; }
    PeltoSettingsToggleRow *historyRow() const { return m_history; }
    QComboBox *recentClickPicker() const { return m_recentClick; }
    int historyOnDisk() const { return m_historyOnDisk; }
    QString onDiskText() const;
    PeltoButton *clearButton() const { return m_clear; }
    PeltoSettingsToggleRow *diagnosticsRow() const { return m_diagnostics; }
    // Where the last problem report went; hidden until a report was written.
    PeltoSettingsNote *reportNote() const { return m_reportNote; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    AppModel &m_model;
    QWidget *makeExportSection();
    QWidget *makeColourSection();
    QWidget *makeAutomationSection();
    QWidget *makeHistorySection();
    QWidget *makeDiagnosticsSection();
    void setHistoryOnDisk(int count);

    int m_historyOnDisk = 0;

    PeltoSettingsToggleRow *m_applyFrame = nullptr;
    QComboBox *m_colorFormat = nullptr;
    PeltoSettingsToggleRow *m_contrast = nullptr;
    PeltoSettingsToggleRow *m_showLogical = nullptr;
    PeltoSettingsToggleRow *m_urlScheme = nullptr;
    PeltoSettingsToggleRow *m_history = nullptr;
    QComboBox *m_recentClick = nullptr;
    DesignText *m_onDisk = nullptr;
    PeltoButton *m_clear = nullptr;
    PeltoSettingsToggleRow *m_diagnostics = nullptr;
    PeltoSettingsNote *m_reportNote = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
