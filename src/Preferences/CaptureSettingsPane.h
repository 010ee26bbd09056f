#pragma once

#include "Design/SettingsKit/PeltoSettingsPage.h"
#include "Foundation/ScopedConnections.h"

#include <cstdint>

class QComboBox;
class QSlider;

namespace vintrel {

class AppModel;

class DesignText;
class PeltoSettingsRow;
class PeltoSettingsSection;
class PeltoSettingsToggleRow;
class PermissionTrailing;
class SettingsStepper;

// The Capture tab: the pointer, window shadows and desktop icons in screenshots, the delay of
// a delayed capture, what recordings add, how long the floating thumbnail stays, what Escape
// does in the editor and how far a scrolling capture runs, with the accessibility access that
// scrolling needs. Values are read once when the pane is built (a stored value outside a
// control's range is shown as it is) and each change is written at once; building writes
// nothing. Each time the application becomes active the access is asked again. GUI thread.
class CaptureSettingsPane : public PeltoSettingsPage {
    Q_OBJECT
public:
    explicit CaptureSettingsPane(AppModel &model, QWidget *parent = nullptr);

    // The controls, for tests.
    PeltoSettingsToggleRow *includeCursorRow() const { return m_includeCursor; }
    QComboBox *windowModePicker() const { return m_windowMode; }
    PeltoSettingsToggleRow *hideDesktopRow() const { return m_hideDesktop; }
    SettingsStepper *delayStepper() const { return m_delay; }
    PeltoSettingsToggleRow *clickHighlightRow() const { return m_clickHighlight; }
    PeltoSettingsToggleRow *systemAudioRow() const { return m_systemAudio; }
    PeltoSettingsToggleRow *thumbStayRow() const { return m_thumbStay; }
    PeltoSettingsRow *hideAfterRow() const { return m_hideAfterRow; }
    QSlider *hideAfterSlider() const { return m_hideAfter; }
    QString hideAfterText() const;
    QComboBox *escPicker() const { return m_esc; }
    SettingsStepper *stopAfterStepper() const { return m_stopAfter; }
    PeltoSettingsToggleRow *reverseScrollRow() const { return m_reverseScroll; }
    PermissionTrailing *accessibility() const { return m_accessibility; }
    PeltoSettingsSection *scrollingSection() const { return m_scrolling; }

private:
    AppModel &m_model;
    QWidget *makeScreenshotsSection();
    QWidget *makeDelaySection();
    QWidget *makeRecordingSection();
    QWidget *makeThumbnailSection();
    QWidget *makeEditorSection();
    QWidget *makeScrollingSection();
    void setAccessibilityOK(bool granted);

    double m_thumbTimeout = 0;

    PeltoSettingsToggleRow *m_includeCursor = nullptr;
    QComboBox *m_windowMode = nullptr;
    PeltoSettingsToggleRow *m_hideDesktop = nullptr;
    SettingsStepper *m_delay = nullptr;
    PeltoSettingsToggleRow *m_clickHighlight = nullptr;
    PeltoSettingsToggleRow *m_systemAudio = nullptr;
    PeltoSettingsToggleRow *m_thumbStay = nullptr;
    PeltoSettingsRow *m_hideAfterRow = nullptr;
    QSlider *m_hideAfter = nullptr;
    DesignText *m_hideAfterText = nullptr;
    QComboBox *m_esc = nullptr;
    SettingsStepper *m_stopAfter = nullptr;
    PeltoSettingsToggleRow *m_reverseScroll = nullptr;
    PermissionTrailing *m_accessibility = nullptr;
    PeltoSettingsSection *m_scrolling = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
