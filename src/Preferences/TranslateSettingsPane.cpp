/*
 * Builds the Translate settings tab from a privacy callout, a language section and an engine
 * section, stacked in that order. The privacy callout is filled by refreshPrivacy, which reruns
 * whenever the model server endpoint changes. The engine picker, the notes, the test row and the
 * status note are all derived from three values: m_engine, m_testing and m_testStatus. Any change
 * to those goes through refreshEngineSection, which recomputes every subtitle, note visibility and
 * button state at once. showEvent rereads the stored engine and refills the picker each time the
 * tab appears. test marks a test as pending, and its callback writes the outcome back before
 * refreshing again.
 */
#include "Preferences/TranslateSettingsPane.h"

#include "AIContract/LocalModelServerSettings.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/SettingsKit/PeltoSettingsCallout.h"
#include "Design/SettingsKit/PeltoSettingsNote.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Foundation/PreferenceStore.h"
#include "Intelligence/Translation/ActivityIndicator.h"
#include "Intelligence/Translation/TranslateService.h"
#include "Intelligence/Translation/TranslateSettings.h"
#include "Preferences/SettingsControls.h"

#include <QComboBox>
#include <QHBoxLayout>

#include <algorithm>

namespace vintrel {

namespace {

// The colour for the warning notes, passed by address as their colour function. It looks up the
// widget's scheme at the moment it is called rather than fixing one colour up front.
QColor red(const QWidget *widget)
{
    return DesignColors::red(designContext::scheme(widget));
}

} // namespace

TranslateSettingsPane::TranslateSettingsPane(QWidget *parent)
    : PeltoSettingsPage(parent), m_engine(TranslateSettings::engine()),
      // The cloud engine is spoken of only where this build can reach it.
      m_cloud(TranslateSettings::cloudAvailable())
{
    setObjectName(QStringLiteral("translateSettings"));
    // The title is chosen from m_cloud, which is read once, so it stays the same for the pane's
    // lifetime. The detail starts empty and is filled by refreshPrivacy below.
    m_privacy = new PeltoSettingsCallout(
        m_cloud ? tr("Cloud translation privacy") : tr("Translation privacy"), QString(),
        QStringLiteral("exclamationmark.shield.fill"),
        [](const QWidget *widget) { return DesignColors::orange(designContext::scheme(widget)); });
    m_privacy->setObjectName(QStringLiteral("privacy"));
    addWidget(m_privacy);
    addWidget(makeLanguageSection());
    addWidget(makeEngineSection());
    // The connection is kept in m_followed. Each change of the endpoint preference rebuilds the
    // card's text, so a newly set remote host is named without reopening the pane.
    m_followed +=
        localModelServerKeys::endpoint.follow(this, [this](const QString &) { refreshPrivacy(); });
    // This must come after m_privacy exists, because refreshPrivacy writes straight into it.
    refreshPrivacy();
}

void TranslateSettingsPane::refreshPrivacy()
{
    // remoteHost() yields a host only for a server that is not on this computer. For example, with
    // m_cloud false and a host h, the card reads three sentences: OCR, Apertium, then the
    // model-server sentence naming h.
    m_privacy->setDetail(privacyText(
        m_cloud, LocalModelServerSettings::read(PreferenceStore::shared()).remoteHost()));
}

// This is static and depends only on its arguments, so the same inputs always give the same text.
QString TranslateSettingsPane::privacyText(bool cloud, const std::optional<QString> &serverHost)
{
    // One sentence per engine, each saying where the text goes.
    QStringList sentences{tr("OCR stays on this computer.")};
    if (cloud)
        sentences << tr("Translate API sends the recognized text—not the screenshot—to Google "
                        "Cloud Translation through Vintrel.");
    sentences << tr("Apertium translates on this computer and keeps the text here.");
    // A model server set elsewhere is named, as the text leaves the computer for it.
    sentences << (serverHost ? tr("The installed on-device model sends the recognized text—not "
                                  "the screenshot—to the model server at %1, set in Settings → "
                                  "Intelligence.")
                                   .arg(*serverHost)
                             : tr("The installed on-device model sends the recognized text—not "
                                  "the screenshot—to the local model server set in Settings → "
                                  "Intelligence."));
    return sentences.join(QLatin1Char(' '));
}

QString TranslateSettingsPane::testRowTitle(TranslateEngineKind engine)
{
    switch (engine) {
    case TranslateEngineKind::cloud:
        return tr("Translate API");
    case TranslateEngineKind::apple:
        return tr("On this computer");
    case TranslateEngineKind::localModel:
        return tr("On-device model");
    }
    // This is reached only when the enum holds a value outside the three cases, such as one cast
    // from a stray int at the picker. The row then gets an empty title.
    return {};
}

QString TranslateSettingsPane::testButtonTitle(TranslateEngineKind engine)
{
    switch (engine) {
    case TranslateEngineKind::cloud:
        return tr("Test Translate API");
    case TranslateEngineKind::apple:
        return tr("Test On this computer");
    case TranslateEngineKind::localModel:
        return tr("Test on-device model");
    }
    // As in testRowTitle, an unknown engine value gives an empty button title.
    return {};
}

QWidget *TranslateSettingsPane::makeLanguageSection()
{
    auto *section = new PeltoSettingsSection(
        tr("Language"),
        tr("Select an area with Ctrl+Alt+Shift+T (or your own shortcut). Vintrel reads the text, "
           "detects the language, and shows the translation in a floating panel at the right "
           "edge of the screen until you press Esc."));
    // Each entry pairs the shown name with the language id. The id is the item data, and it is
    // what the change handler stores.
    std::vector<std::pair<QString, QVariant>> languages;
    for (const TranslateLanguage &language : TranslateSettings::languages())
        languages.emplace_back(language.name, language.id);
    // A code outside the list (the system's language, when nothing is stored) selects nothing,
    // and nothing is stored until the user picks one.
    m_target = makePopUp(languages, TranslateSettings::targetLanguage(), 200);
    m_target->setObjectName(QStringLiteral("targetLanguage"));
    m_target->setAccessibleName(tr("Translate into"));
    connect(m_target, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means the combo has no selection, so no empty code is written to the
        // setting.
        if (index >= 0)
            TranslateSettings::setTargetLanguage(m_target->currentData().toString());
    });
    section->addRow(new PeltoSettingsRow(tr("Translate into"), std::nullopt, true, m_target));
    // The toggle writes through TranslateSettings::setAutoCopy directly; the pane keeps no copy of
    // the value.
    m_autoCopy =
        new PeltoSettingsToggleRow(tr("Copy the translation automatically"), std::nullopt, false,
                                   TranslateSettings::autoCopy(), &TranslateSettings::setAutoCopy);
    m_autoCopy->setObjectName(QStringLiteral("translateAutoCopy"));
    section->addRow(m_autoCopy);
    return section;
}

QWidget *TranslateSettingsPane::makeEngineSection()
{
    auto *section = new PeltoSettingsSection(tr("Engine"));
    m_enginePicker = new QComboBox;
    m_enginePicker->setObjectName(QStringLiteral("engine"));
    m_enginePicker->setAccessibleName(tr("Use"));
    m_enginePicker->setMaximumWidth(220);
    m_enginePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The picker is filled before the change handler is connected. fillEngines also blocks
    // signals, so building the list never writes an engine to the settings.
    fillEngines();
    connect(m_enginePicker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        // The item data holds the engine as an int, cast back here. The choice is stored at once,
        // and then every dependent row and note is recomputed.
        m_engine = TranslateEngineKind(m_enginePicker->currentData().toInt());
        TranslateSettings::setEngine(m_engine);
        refreshEngineSection();
    });
    // This subtitle is provisional: refreshEngineSection replaces it with the not-configured text
    // when the cloud engine is stored but unavailable.
    m_engineRow = new PeltoSettingsRow(tr("Use"), engineDetail(m_engine), true, m_enginePicker);
    section->addRow(m_engineRow);

    // Each note is paired with a divider that refreshEngineSection shows and hides together with
    // it. All notes start in the section, and visibility decides which ones appear.
    m_cloudNote = new PeltoSettingsNote(
        tr("This build has no address for Translate API. Choose On this computer to translate "
           "with Apertium."),
        &red);
    m_cloudNote->setObjectName(QStringLiteral("cloudNote"));
    m_cloudDivider = new SettingsDivider;
    section->addRow(m_cloudNote);
    section->addRow(m_cloudDivider);
    // The text stays empty here and is set in refreshEngineSection, which words it according to
    // whether the cloud engine is available.
    m_appleNote = new PeltoSettingsNote(QString(), &red);
    m_appleNote->setObjectName(QStringLiteral("appleNote"));
    m_appleDivider = new SettingsDivider;
    m_localNote = new PeltoSettingsNote(
        tr("Connect a local model server in Settings → Intelligence to use it for translation."),
        &red);
    m_localNote->setObjectName(QStringLiteral("localModelNote"));
    m_localDivider = new SettingsDivider;
    section->addRow(m_appleNote);
    section->addRow(m_appleDivider);
    section->addRow(m_localNote);
    section->addRow(m_localDivider);

    // The spinner and the button share one trailing widget. Its translucent background lets the
    // row's own background show through.
    auto *trailing = new QWidget;
    trailing->setAttribute(Qt::WA_TranslucentBackground);
    auto *line = new QHBoxLayout(trailing);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_spinner = new ActivityIndicator(14);
    m_spinner->setObjectName(QStringLiteral("testing"));
    line->addWidget(m_spinner);
    m_testButton = PeltoButton::make<PeltoCompactButtonStyle>(testButtonTitle(m_engine));
    m_testButton->setObjectName(QStringLiteral("testEngine"));
    // The lambda reads m_engine when clicked, not when connected, so the test always runs the
    // engine selected at that moment.
    connect(m_testButton, &QAbstractButton::clicked, this, [this] { test(m_engine); });
    line->addWidget(m_testButton);
    m_testRow = new PeltoSettingsRow(testRowTitle(m_engine), std::nullopt, false, trailing);
    section->addRow(m_testRow);

    // The colour is chosen whenever the note asks for it, using m_testFailed at that time.
    // refreshEngineSection calls update() so that a changed result repaints in the right colour.
    m_statusNote = new PeltoSettingsNote(QString(), [this](const QWidget *widget) {
        return m_testFailed ? red(widget) : DesignColors::secondary(designContext::scheme(widget));
    });
    m_statusNote->setObjectName(QStringLiteral("testStatus"));
    section->addRow(m_statusNote);
    // This sets the first visibility of every note and the test controls. It needs every widget
    // above to exist, because it touches all of them.
    refreshEngineSection();
    return section;
}

void TranslateSettingsPane::fillEngines()
{
    // clear() and addItem() would otherwise emit currentIndexChanged. The handler would then store
    // whichever engine became current first, overwriting the user's choice.
    const QSignalBlocker quiet(m_enginePicker);
    m_enginePicker->clear();
    std::vector<TranslateEngineKind> engines = TranslateSettings::selectableEngines();
    // The stored engine is always listed, even where it is not offered, so the page shows the
    // choice that is in force.
    if (std::find(engines.begin(), engines.end(), m_engine) == engines.end())
        engines.push_back(m_engine);
    for (const TranslateEngineKind engine : engines) {
        // An engine this build cannot run says so before anyone picks it.
        const bool unconfigured =
            engine == TranslateEngineKind::cloud && !TranslateSettings::cloudAvailable();
        // An unconfigured cloud engine is labelled "<label> — Not configured in this build". The
        // int data stays the bare engine value either way.
        m_enginePicker->addItem(unconfigured
                                    ? tr("%1 — %2").arg(engineLabel(engine), notConfiguredNote())
                                    : engineLabel(engine),
                                int(engine));
    }
    // findData always finds a match here, because m_engine was added above if it was missing.
    m_enginePicker->setCurrentIndex(m_enginePicker->findData(int(m_engine)));
}

void TranslateSettingsPane::showEvent(QShowEvent *event)
{
    // The base handler runs first; then the picker is rebuilt under the signal blocker, so this
    // never writes back to the settings.
    PeltoSettingsPage::showEvent(event);
    // The stored engine as it is now; an engine that cannot run keeps its red note and is not
    // replaced.
    m_engine = TranslateSettings::engine();
    fillEngines();
    refreshEngineSection();
}

QString TranslateSettingsPane::notConfiguredNote()
{
    return tr("Not configured in this build");
}

void TranslateSettingsPane::refreshEngineSection()
{
    const bool cloudMissing =
        m_engine == TranslateEngineKind::cloud && !TranslateSettings::cloudAvailable();
    // A period is added so the subtitle reads as a sentence, e.g. "Not configured in this build.".
    m_engineRow->setSubtitle(cloudMissing ? notConfiguredNote() + QLatin1Char('.')
                                          : engineDetail(m_engine));
    m_cloudNote->setVisible(cloudMissing);
    m_cloudDivider->setVisible(cloudMissing);
    // Pointing at the cloud engine only helps where it can run.
    m_appleNote->label()->setText(
        TranslateSettings::cloudAvailable()
            ? tr("Apertium or a language pair for it is not installed. On-device translation "
                 "needs both. Translate API works now.")
            : tr("Apertium or a language pair for it is not installed. On-device translation "
                 "needs both: install apertium and a pair such as apertium-eng-spa."));
    // Only the note for the stored engine can appear. Each flag is false unless m_engine is that
    // engine and it cannot run.
    const bool appleMissing =
        m_engine == TranslateEngineKind::apple && !TranslateSettings::appleSupported();
    const bool modelMissing =
        m_engine == TranslateEngineKind::localModel && !TranslateSettings::localModelAvailable();
    m_appleNote->setVisible(appleMissing);
    m_appleDivider->setVisible(appleMissing);
    m_localNote->setVisible(modelMissing);
    m_localDivider->setVisible(modelMissing);

    m_testRow->setTitle(testRowTitle(m_engine));
    // The divider under the test row appears only when something sits below it: the status note or
    // a running test.
    m_testRow->setShowDivider(!m_testStatus.isEmpty() || m_testing);
    m_spinner->setVisible(m_testing);
    m_testButton->setText(m_testing ? tr("Testing…") : testButtonTitle(m_engine));
    // A missing Apertium still allows a test. Only a missing model server, or a test already
    // running, disables the button, which also stops a second test from being started.
    m_testButton->setEnabled(!m_testing && !modelMissing);
    m_statusNote->label()->setText(m_testStatus);
    m_statusNote->setVisible(!m_testStatus.isEmpty());
    m_statusNote->update();
}

void TranslateSettingsPane::test(TranslateEngineKind engine)
{
    // The pending state is set and shown before the request starts, so the spinner and "Testing…"
    // appear even if the reply comes back quickly.
    m_testing = true;
    m_testFailed = false;
    m_testStatus = tr("Sending a short test phrase…");
    refreshEngineSection();
    // The pane is the context: a test that ends after the pane is gone reports nowhere.
    TranslateService::testConnection(engine, this, [this](Result<QString, TranslateError> result) {
        // A success shows the returned text in the secondary colour. A failure shows the error's
        // message in red, through m_testFailed and the status note's colour function.
        m_testFailed = !result;
        m_testStatus = result ? *result : result.error().message();
        m_testing = false;
        refreshEngineSection();
    });
}

} // namespace vintrel
