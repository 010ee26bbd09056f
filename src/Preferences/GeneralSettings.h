#pragma once

#include "App/CaptureOptions.h"
#include "Design/SettingsKit/PeltoSettingsPage.h"
#include "Foundation/ScopedConnections.h"

class QComboBox;
class QSlider;

namespace vintrel {

class AppModel;

class DesignText;
class PathLabel;
class PeltoSettingsRow;
class PeltoSettingsToggleRow;
class PermissionTrailing;

// The General tab: what opens after a capture and whether it is copied and saved; the folder,
// format and quality of saved captures; starting at login, automatic update checks and the
// screen-capture permission. Values are read once when the pane is built, and each change of a
// control is written to its preference at once; building the pane writes nothing. Each time
// the application becomes active the permission is asked again. GUI thread only.
class GeneralSettings : public PeltoSettingsPage {
    Q_OBJECT
public:
    explicit GeneralSettings(AppModel &model, QWidget *parent = nullptr);

    // The controls, for tests.
    QComboBox *afterPicker() const { return m_afterPicker; }
    PeltoSettingsToggleRow *autoCopyRow() const { return m_autoCopy; }
    PeltoSettingsToggleRow *autoSaveRow() const { return m_autoSave; }
    PathLabel *folderLabel() const { return m_folderLabel; }
    QWidget *chooseFolderButton() const { return m_choose; }
    QComboBox *formatPicker() const { return m_formatPicker; }
    PeltoSettingsRow *formatRow() const { return m_formatRow; }
    PeltoSettingsRow *qualityRow() const { return m_qualityRow; }
    QSlider *qualitySlider() const { return m_qualitySlider; }
    QString qualityText() const;
    PeltoSettingsToggleRow *launchAtLoginRow() const { return m_launchAtLogin; }
    PeltoSettingsToggleRow *autoUpdatesRow() const { return m_autoUpdates; }
    PermissionTrailing *screenRecording() const { return m_screen; }

    // The slider's positions: 0.3 to 1.0 in steps of 0.001.
    static double qualityOfPosition(int position);
    static int positionOfQuality(double quality);

private:
    AppModel &m_model;
    QWidget *makeAfterCaptureSection();
    QWidget *makeSavingSection();
    QWidget *makeSystemSection();
    void pickFolder();
    void setQuality(double quality);
    void showQualityRow();

    SaveFormat m_format;
    double m_quality;
    QString m_folder;

    QComboBox *m_afterPicker = nullptr;
    PeltoSettingsToggleRow *m_autoCopy = nullptr;
    PeltoSettingsToggleRow *m_autoSave = nullptr;
    PathLabel *m_folderLabel = nullptr;
    QWidget *m_choose = nullptr;
    QComboBox *m_formatPicker = nullptr;
    PeltoSettingsRow *m_formatRow = nullptr;
    PeltoSettingsRow *m_qualityRow = nullptr;
    QSlider *m_qualitySlider = nullptr;
    DesignText *m_qualityText = nullptr;
    PeltoSettingsToggleRow *m_launchAtLogin = nullptr;
    PeltoSettingsToggleRow *m_autoUpdates = nullptr;
    PermissionTrailing *m_screen = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
