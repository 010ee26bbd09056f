#pragma once

#include "Design/SettingsKit/PeltoSettingsPage.h"
#include "Foundation/ScopedConnections.h"
#include "Intelligence/Translation/TranslateEngineKind.h"

#include <optional>

class QComboBox;

namespace vintrel {

class ActivityIndicator;
class PeltoButton;
class PeltoSettingsCallout;
class PeltoSettingsNote;
class PeltoSettingsRow;
class PeltoSettingsToggleRow;
class SettingsDivider;

// The Translate tab: where the text goes, the target language, automatic copying, the engine
// and a test of it. The engine shown is always the stored one: an engine that cannot run here
// is listed and explained in red, never swapped for the cloud engine behind the user's back,
// so no text leaves the computer unless the user picked the cloud engine. The privacy card
// follows the model server's address as it is set. A test runs in the background; one that
// ends after the pane is gone is dropped. GUI thread only.
class TranslateSettingsPane : public PeltoSettingsPage {
    Q_OBJECT
public:
    explicit TranslateSettingsPane(QWidget *parent = nullptr);

    TranslateEngineKind engine() const { return m_engine; }
    static QString testRowTitle(TranslateEngineKind engine);
    static QString testButtonTitle(TranslateEngineKind engine);
    // What the engine list and the engine row add to an engine this build cannot run.
    static QString notConfiguredNote();

    // The controls, for tests.
    QComboBox *targetPicker() const { return m_target; }
    PeltoSettingsToggleRow *autoCopyRow() const { return m_autoCopy; }
    QComboBox *enginePicker() const { return m_enginePicker; }
    PeltoSettingsNote *cloudNote() const { return m_cloudNote; }
    PeltoSettingsNote *appleNote() const { return m_appleNote; }
    PeltoSettingsNote *localModelNote() const { return m_localNote; }
    PeltoButton *testButton() const { return m_testButton; }
    PeltoSettingsRow *engineRow() const { return m_engineRow; }
    PeltoSettingsRow *testRow() const { return m_testRow; }
    PeltoSettingsNote *statusNote() const { return m_statusNote; }
    QString testStatus() const { return m_testStatus; }
    bool isTesting() const { return m_testing; }
    bool testFailed() const { return m_testFailed; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Where the text goes with each engine this build offers; the cloud engine only when it
    // has an address. `serverHost` is the model server's host when it is not on this computer.
    static QString privacyText(bool cloud, const std::optional<QString> &serverHost);
    void refreshPrivacy();
    QWidget *makeLanguageSection();
    QWidget *makeEngineSection();
    void fillEngines();
    void test(TranslateEngineKind engine);
    void refreshEngineSection();

    TranslateEngineKind m_engine;
    QString m_testStatus;
    bool m_testing = false;
    bool m_testFailed = false;
    // Whether the cloud engine had an address when the pane was made: the card's title and
    // text speak of it alike.
    bool m_cloud = false;

    PeltoSettingsCallout *m_privacy = nullptr;
    QComboBox *m_target = nullptr;
    PeltoSettingsToggleRow *m_autoCopy = nullptr;
    PeltoSettingsRow *m_engineRow = nullptr;
    QComboBox *m_enginePicker = nullptr;
    PeltoSettingsNote *m_cloudNote = nullptr;
    SettingsDivider *m_cloudDivider = nullptr;
    PeltoSettingsNote *m_appleNote = nullptr;
    SettingsDivider *m_appleDivider = nullptr;
    PeltoSettingsNote *m_localNote = nullptr;
    SettingsDivider *m_localDivider = nullptr;
    PeltoSettingsRow *m_testRow = nullptr;
    ActivityIndicator *m_spinner = nullptr;
    PeltoButton *m_testButton = nullptr;
    PeltoSettingsNote *m_statusNote = nullptr;
    ScopedConnections m_followed;
};

} // namespace vintrel
