/*
 * Builds the Advanced settings page from five sections, each made by its own factory and stacked
 * in the constructor's order. Each control starts from the stored preference and writes every
 * change back at once, through a toggle callback or a currentIndexChanged handler; some changes
 * also go to AppModel (rebuilding the preview, turning history on or off, clearing it). The "On
 * disk" count and the Clear button move together through setHistoryOnDisk, which runs on show,
 * after the history switch flips and after a clear. The diagnostics switch follows the preference
 * store through m_followed and is also read again on show.
 */
#include "Preferences/AdvancedSettings.h"

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/SettingsKit/PeltoSettingsNote.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "Design/Tokens/DesignFont.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "Preferences/SettingsControls.h"
#include "Update/DiagnosticActions.h"

#include <QComboBox>

namespace vintrel {

// Sections appear top to bottom in the order they are added here.
AdvancedSettings::AdvancedSettings(AppModel &model, QWidget *parent)
    : PeltoSettingsPage(parent), m_model(model)
{
    setObjectName(QStringLiteral("advancedSettings"));
    addWidget(makeExportSection());
    addWidget(makeColourSection());
    addWidget(makeAutomationSection());
    addWidget(makeHistorySection());
    addWidget(makeDiagnosticsSection());
}

QWidget *AdvancedSettings::makeExportSection()
{
    auto *section = new PeltoSettingsSection(tr("Export"));
    // The callback stores the choice and then rebuilds the preview, so a preview already on screen
    // picks up the frame change without a new capture.
    m_applyFrame = new PeltoSettingsToggleRow(
        tr("Apply the export frame to Copy and Save"), std::nullopt, false,
        CapturePreferences::applyFrameOnExport(), [this](bool on) {
            CapturePreferences::setApplyFrameOnExport(on);
            m_model.rebuildPreview();
        });
    m_applyFrame->setObjectName(QStringLiteral("applyFrameOnExport"));
    section->addRow(m_applyFrame);
    return section;
}

QWidget *AdvancedSettings::makeColourSection()
{
    auto *section = new PeltoSettingsSection(tr("Colour readout"));
    std::vector<std::pair<QString, QVariant>> formats;
    // Each item carries its enum's int as data, which the handler below casts back; reading data
    // rather than the index keeps the mapping right whatever order allCases yields.
    for (const ColorFormat format : allCases<ColorFormat>())
        formats.emplace_back(enumLabel(format), int(format));
    m_colorFormat = makePopUp(formats, int(CapturePreferences::colorFormat()), 140);
    m_colorFormat->setObjectName(QStringLiteral("colorFormat"));
    m_colorFormat->setAccessibleName(tr("Format"));
    // Connected only after the picker is built and preselected, so the initial selection writes
    // nothing back.
    connect(m_colorFormat, &QComboBox::currentIndexChanged, this, [this] {
        CapturePreferences::setColorFormat(ColorFormat(m_colorFormat->currentData().toInt()));
    });
    section->addRow(new PeltoSettingsRow(tr("Format"), std::nullopt, true, m_colorFormat));
    // The setter is passed straight in; flipping this switch touches no model state.
    m_contrast = new PeltoSettingsToggleRow(tr("Use APCA contrast"), std::nullopt, true,
                                            CapturePreferences::contrastUsesAPCA(),
                                            &CapturePreferences::setContrastUsesAPCA);
    m_contrast->setObjectName(QStringLiteral("contrastUsesAPCA"));
    section->addRow(m_contrast);
    m_showLogical = new PeltoSettingsToggleRow(tr("Show sizes in points"), std::nullopt, false,
                                               CapturePreferences::showLogicalPixels(),
                                               &CapturePreferences::setShowLogicalPixels);
    m_showLogical->setObjectName(QStringLiteral("showLogicalPixels"));
    section->addRow(m_showLogical);
    return section;
}

QWidget *AdvancedSettings::makeAutomationSection()
{
    auto *section = new PeltoSettingsSection(
        tr("Automation"),
        tr("vintrel://area?then=copy — capture an area then copy it. pelto:// still works."));
    m_urlScheme = new PeltoSettingsToggleRow(tr("Allow vintrel:// URLs"), std::nullopt, false,
                                             CapturePreferences::urlSchemeEnabled(),
                                             &CapturePreferences::setUrlSchemeEnabled);
    m_urlScheme->setObjectName(QStringLiteral("urlSchemeEnabled"));
    section->addRow(m_urlScheme);
    return section;
}

QWidget *AdvancedSettings::makeHistorySection()
{
    // The count in the footer comes from CaptureHistoryStore::keepCount, so the text always
    // matches the store's limit.
    auto *section = new PeltoSettingsSection(
        tr("Recent captures"),
        tr("Keeps the last %1 shots. Each new capture removes the oldest. Shots older than 30 "
           "days are removed automatically.")
            .arg(CaptureHistoryStore::keepCount));
    // After the model turns history on or off, the count is read back from the store rather than
    // assumed, so "On disk" and Clear show whatever setHistoryEnabled left behind.
    m_history = new PeltoSettingsToggleRow(tr("Keep recent captures"), std::nullopt, true,
                                           CaptureHistoryStore::isEnabled(), [this](bool on) {
                                               m_model.setHistoryEnabled(on);
                                               setHistoryOnDisk(
                                                   CaptureHistoryStore::shared().storedCount());
                                           });
    m_history->setObjectName(QStringLiteral("historyEnabled"));
    section->addRow(m_history);

    // Only these two actions are offered; each item's data is the AfterCaptureAction as an int,
    // cast back in the handler.
    m_recentClick = makePopUp({{tr("Floating thumbnail"), int(AfterCaptureAction::thumbnail)},
                               {tr("Open the editor"), int(AfterCaptureAction::editor)}},
                              int(CapturePreferences::recentClickAction()), 200);
    m_recentClick->setObjectName(QStringLiteral("recentClickAction"));
    m_recentClick->setAccessibleName(tr("Clicking a thumbnail"));
    connect(m_recentClick, &QComboBox::currentIndexChanged, this, [this] {
        CapturePreferences::setRecentClickAction(
            AfterCaptureAction(m_recentClick->currentData().toInt()));
    });
    section->addRow(
        new PeltoSettingsRow(tr("Clicking a thumbnail"), std::nullopt, true, m_recentClick));

    // The interface font's digits are of one width, so the number does not jitter.
    const QFont digits = designFont::system(13);
    m_onDisk = new DesignText(QStringLiteral("0"), digits, DesignText::Tone::secondary);
    m_onDisk->setObjectName(QStringLiteral("onDisk"));
    section->addRow(new PeltoSettingsRow(tr("On disk"), std::nullopt, true, m_onDisk));

    m_clear = PeltoButton::make<PeltoCompactButtonStyle>(tr("Clear"));
    m_clear->setObjectName(QStringLiteral("clearHistory"));
    // Starts disabled; setHistoryOnDisk enables it once a positive count is known, which first
    // happens when the pane is shown.
    m_clear->setEnabled(false);
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        // After clearing, the count is set to zero directly instead of being read from the store
        // again.
        m_model.clearHistory();
        setHistoryOnDisk(0);
    });
    section->addRow(new PeltoSettingsRow(tr("History"), std::nullopt, false, m_clear));
    return section;
}

QWidget *AdvancedSettings::makeDiagnosticsSection()
{
    auto *section = new PeltoSettingsSection(
        tr("Diagnostics"), tr("If captures come out black or fail, make sure Vintrel runs in an "
                              "X11 session, then quit Vintrel and reopen it."));
    // The switch writes straight to the shared logger, which owns the setting.
    m_diagnostics = new PeltoSettingsToggleRow(
        tr("Write diagnostic logs"), std::nullopt, true, DiagnosticLogger::shared().isEnabled(),
        [](bool on) { DiagnosticLogger::shared().setEnabled(on); });
    m_diagnostics->setObjectName(QStringLiteral("diagnosticsEnabled"));
    // Bound to the setting itself: a change made anywhere shows here at once.
    m_followed += PreferenceStore::shared().follow(
        QStringLiteral("diagnosticsEnabled"), m_diagnostics,
        [this] { m_diagnostics->setOn(DiagnosticLogger::shared().isEnabled()); });
    section->addRow(m_diagnostics);

    auto *logs = PeltoButton::make<PeltoCompactButtonStyle>(tr("Open Logs folder"));
    logs->setObjectName(QStringLiteral("openLogs"));
    connect(logs, &QAbstractButton::clicked, this, [] { DiagnosticActions::openFolder(); });
    section->addRow(new PeltoSettingsRow(tr("Logs"), std::nullopt, true, logs));

    auto *report = PeltoButton::make<PeltoCompactButtonStyle>(tr("Report a Problem…"));
    report->setObjectName(QStringLiteral("reportProblem"));
    section->addRow(new PeltoSettingsRow(tr("Support"), std::nullopt, false, report));
    // Starts empty and hidden; only the report callback fills and shows it.
    m_reportNote = new PeltoSettingsNote(QString());
    m_reportNote->setObjectName(QStringLiteral("reportNote"));
    m_reportNote->hide();
    section->addRow(m_reportNote);
    // reportProblem hands back a line of text; an empty line hides the note again, and any other
    // line replaces the previous text.
    connect(report, &QAbstractButton::clicked, this, [this] {
        DiagnosticActions::reportProblem(this, [this](const QString &line) {
            m_reportNote->label()->setText(line);
            m_reportNote->setVisible(!line.isEmpty());
        });
    });
    return section;
}

// Both values are read again on every show, because they can change while the pane is off screen.
void AdvancedSettings::showEvent(QShowEvent *event)
{
    PeltoSettingsPage::showEvent(event);
    m_diagnostics->setOn(DiagnosticLogger::shared().isEnabled());
    setHistoryOnDisk(CaptureHistoryStore::shared().storedCount());
}

// Keeps the cached count, the label and the Clear button in step: 3 shows "3" with Clear enabled,
// 0 shows "0" with Clear disabled.
void AdvancedSettings::setHistoryOnDisk(int count)
{
    m_historyOnDisk = count;
    m_onDisk->setText(QString::number(count));
    m_clear->setEnabled(count > 0);
}

// Returns the label's text as displayed, not the cached integer.
QString AdvancedSettings::onDiskText() const
{
    return m_onDisk->text();
}

} // namespace vintrel
