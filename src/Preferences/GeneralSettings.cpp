/*
 * Builds the General tab from three sections, each control starting from its stored preference and
 * writing its changes back as they happen. The saving section keeps its own copies of the folder,
 * format and quality. Later handlers compare against these copies, and the folder dialog opens at
 * the cached folder. Changing the format shows or hides the quality row. The quality slider works
 * in whole steps that qualityOfPosition and positionOfQuality map to and from a fraction. The
 * screen-capture permission is read at build and read again each time the application becomes
 * active.
 */
#include "Preferences/GeneralSettings.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "Design/Tokens/DesignFont.h"
#include "Platform/FolderDialog.h"
#include "Platform/LaunchAtLogin.h"
#include "Platform/Permissions.h"
#include "Preferences/LoginItemSwitch.h"
#include "Preferences/PermissionCoach.h"
#include "Preferences/SettingsControls.h"
#include "Update/UpdateService.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSlider>

#include <cmath>

namespace vintrel {

namespace {

// The slider's top position: 700 steps of 0.001 span the 0.7 from a quality of 0.3 to 1.0.
constexpr int qualitySteps = 700;

} // namespace

// m_format and m_quality get defaults here; makeSavingSection replaces them with the stored values
// before any control uses them.
GeneralSettings::GeneralSettings(AppModel &model, QWidget *parent)
    : PeltoSettingsPage(parent), m_model(model), m_format(SaveFormat::png), m_quality(0.9)
{
    setObjectName(QStringLiteral("generalSettings"));
    addWidget(makeAfterCaptureSection());
    addWidget(makeSavingSection());
    addWidget(makeSystemSection());
    // Connected after makeSystemSection has set m_screen, which the handler uses. The permission
    // may be granted in the system's settings while the application is in the background.
    m_followed += connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                          [this](Qt::ApplicationState state) {
                              if (state == Qt::ApplicationActive)
                                  m_screen->setGranted(Permissions::hasScreenCapture());
                          });
}

QWidget *GeneralSettings::makeAfterCaptureSection()
{
    auto *section = new PeltoSettingsSection(tr("After a capture"));
    // Each item carries its action's integer as data, and the stored action is preselected before
    // the handler is connected, so building writes nothing.
    m_afterPicker = makePopUp({{tr("Floating thumbnail"), int(AfterCaptureAction::thumbnail)},
                               {tr("Open the editor"), int(AfterCaptureAction::editor)}},
                              int(CapturePreferences::afterCapture()), 200);
    m_afterPicker->setObjectName(QStringLiteral("afterCapture"));
    m_afterPicker->setAccessibleName(tr("Show"));
    // The handler reads the item's data, not its index, so the order of the items does not matter.
    connect(m_afterPicker, &QComboBox::currentIndexChanged, this, [this] {
        CapturePreferences::setAfterCapture(
            AfterCaptureAction(m_afterPicker->currentData().toInt()));
    });
    section->addRow(new PeltoSettingsRow(tr("Show"), std::nullopt, true, m_afterPicker));
    m_autoCopy = new PeltoSettingsToggleRow(tr("Copy to clipboard"), std::nullopt, true,
                                            CapturePreferences::autoCopy(),
                                            &CapturePreferences::setAutoCopy);
    m_autoCopy->setObjectName(QStringLiteral("autoCopy"));
    section->addRow(m_autoCopy);
    m_autoSave = new PeltoSettingsToggleRow(tr("Save to folder"), std::nullopt, false,
                                            CapturePreferences::autoSave(),
                                            &CapturePreferences::setAutoSave);
    m_autoSave->setObjectName(QStringLiteral("autoSave"));
    section->addRow(m_autoSave);
    return section;
}

QWidget *GeneralSettings::makeSavingSection()
{
    // Read once; the copies are what the format handler compares against and what the folder
    // dialog starts from.
    m_folder = CapturePreferences::screenshotsFolder();
    m_format = CapturePreferences::saveFormat();
    m_quality = CapturePreferences::jpegQuality();

    auto *section = new PeltoSettingsSection(tr("Saving"));
    auto *folder = new QWidget;
    folder->setAttribute(Qt::WA_TranslucentBackground);
    auto *folderLine = new QHBoxLayout(folder);
    folderLine->setContentsMargins(0, 0, 0, 0);
    folderLine->setSpacing(8);
    m_folderLabel = new PathLabel(m_folder, 200);
    m_folderLabel->setObjectName(QStringLiteral("folderPath"));
    folderLine->addWidget(m_folderLabel);
    auto *choose = PeltoButton::make<PeltoCompactButtonStyle>(tr("Choose…"));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    connect(choose, &QAbstractButton::clicked, this, [this] { pickFolder(); });
    m_choose = choose;
    folderLine->addWidget(choose);
    section->addRow(new PeltoSettingsRow(tr("Folder"), std::nullopt, true, folder));

    // Items follow the order of allCases; each carries its format's integer, which is also how the
    // stored format is preselected.
    std::vector<std::pair<QString, QVariant>> formats;
    for (const SaveFormat format : allCases<SaveFormat>())
        formats.emplace_back(enumLabel(format), int(format));
    m_formatPicker = makePopUp(formats, int(m_format), 140);
    m_formatPicker->setObjectName(QStringLiteral("saveFormat"));
    m_formatPicker->setAccessibleName(tr("Format"));
    // Built with the same lossy test that showQualityRow applies whenever the format changes.
    m_formatRow =
        new PeltoSettingsRow(tr("Format"), std::nullopt, isLossy(m_format), m_formatPicker);
    connect(m_formatPicker, &QComboBox::currentIndexChanged, this, [this] {
        const auto format = SaveFormat(m_formatPicker->currentData().toInt());
        // The same format as the cached one stores nothing and leaves the rows as they are.
        if (format == m_format)
            return;
        m_format = format;
        CapturePreferences::setSaveFormat(format);
        showQualityRow();
    });
    section->addRow(m_formatRow);

    auto *quality = new QWidget;
    quality->setAttribute(Qt::WA_TranslucentBackground);
    auto *qualityLine = new QHBoxLayout(quality);
    qualityLine->setContentsMargins(0, 0, 0, 0);
    qualityLine->setSpacing(8);
    m_qualitySlider = new QSlider(Qt::Horizontal);
    m_qualitySlider->setObjectName(QStringLiteral("quality"));
    m_qualitySlider->setAccessibleName(tr("Quality"));
    m_qualitySlider->setRange(0, qualitySteps);
    m_qualitySlider->setFixedWidth(120);
    // Set before the handler is connected; a stored 0.9 gives position 600.
    m_qualitySlider->setValue(positionOfQuality(m_quality));
    // The interface font's digits are of one width, so the number does not jitter.
    const QFont digits = designFont::system(12);
    m_qualityText =
        new DesignText(settingsLabels::quality(m_quality), digits, DesignText::Tone::secondary);
    m_qualityText->setObjectName(QStringLiteral("qualityText"));
    m_qualityText->setFixedWidth(36);
    m_qualityText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    qualityLine->addWidget(m_qualitySlider);
    qualityLine->addWidget(m_qualityText);
    // Connected after the first value, so building the pane stores nothing.
    connect(m_qualitySlider, &QSlider::valueChanged, this,
            [this](int position) { setQuality(qualityOfPosition(position)); });
    m_qualityRow = new PeltoSettingsRow(tr("Quality"), std::nullopt, false, quality);
    // Shown only for a lossy format, the same rule showQualityRow keeps afterwards.
    m_qualityRow->setVisible(isLossy(m_format));
    section->addRow(m_qualityRow);
    return section;
}

QWidget *GeneralSettings::makeSystemSection()
{
    auto *section = new PeltoSettingsSection(tr("System"));
    const bool launchAtLogin = LaunchAtLogin::isEnabled();
    const bool screenOK = Permissions::hasScreenCapture();
    // Without an update feed nothing is ever checked: the switch says so rather than offer it.
    const bool updatesConfigured = UpdateService::shared().isConfigured();
    // Without an update feed the switch shows off, whatever was stored, and it is disabled below
    // so it cannot be turned on.
    const bool autoUpdates = updatesConfigured && UpdateService::autoCheck();

    m_launchAtLogin = new PeltoSettingsToggleRow(tr("Launch Vintrel at login"), std::nullopt, true,
                                                 launchAtLogin);
    m_launchAtLogin->setObjectName(QStringLiteral("launchAtLogin"));
    // The switch is set to the state read back after the change, so a failed change springs back.
    connect(m_launchAtLogin, &PeltoSettingsToggleRow::toggled, this,
            [this](bool on) { m_launchAtLogin->setOn(loginItemSwitch::apply(on, m_model)); });
    section->addRow(m_launchAtLogin);

    m_autoUpdates = new PeltoSettingsToggleRow(
        tr("Check for updates automatically"),
        updatesConfigured
            ? tr("When a newer build is published, Vintrel offers to download and install it.")
            : UpdateService::notConfiguredMessage(),
        true, autoUpdates, &UpdateService::setAutoCheck);
    m_autoUpdates->setObjectName(QStringLiteral("autoUpdates"));
    m_autoUpdates->toggle()->setEnabled(updatesConfigured);
    section->addRow(m_autoUpdates);

    // m_screen is assigned before any click can come, and it goes to the coach as the control the
    // coaching belongs to.
    m_screen = permissionTrailing(screenOK, [this] {
        PermissionCoach::shared().start(PermissionKind::screenRecording, m_screen);
    });
    m_screen->setObjectName(QStringLiteral("screenRecording"));
    section->addRow(new PeltoSettingsRow(tr("Screen Recording"), std::nullopt, false, m_screen));
    return section;
}

QString GeneralSettings::qualityText() const
{
    return m_qualityText->text();
}

// Out-of-range positions are clamped first: 600 gives 0.9, −5 gives 0.3 and 900 gives 1.0.
double GeneralSettings::qualityOfPosition(int position)
{
    return 0.3 + double(std::clamp(position, 0, qualitySteps)) / 1000.0;
}

int GeneralSettings::positionOfQuality(double quality)
{
    // Rounds rather than truncates, so a product a hair under a whole number, such as 599.9999…,
    // still gives 600. Qualities outside 0.3 to 1.0 land on the slider's ends.
    return int(std::lround((std::clamp(quality, 0.3, 1.0) - 0.3) * 1000));
}

// Runs on every slider move: the cache, the stored preference and the label are changed together.
void GeneralSettings::setQuality(double quality)
{
    m_quality = quality;
    CapturePreferences::setJpegQuality(quality);
    m_qualityText->setText(settingsLabels::quality(quality));
}

// The format row's divider and the quality row's visibility both follow whether the format is
// lossy.
void GeneralSettings::showQualityRow()
{
    const bool lossy = isLossy(m_format);
    m_formatRow->setShowDivider(lossy);
    m_qualityRow->setVisible(lossy);
}

void GeneralSettings::pickFolder()
{
    // The dialog opens at the cached folder.
    const std::optional<QString> chosen = FolderDialog::shared().ask({m_folder, {}, {}, this});
    // A cancelled dialog or an empty path changes nothing.
    if (!chosen || chosen->isEmpty())
        return;
    // The new folder is stored first, then cached and shown.
    CapturePreferences::setScreenshotsFolder(*chosen);
    m_folder = *chosen;
    m_folderLabel->setPath(m_folder);
}

} // namespace vintrel
