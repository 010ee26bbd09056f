/*
 * Builds the Capture settings page from six sections, each made by its own factory. Controls start
 * from CapturePreferences and write changes back at once; hiding desktop icons also goes to the
 * model. The thumbnail section pairs a "keep until used" switch with a time-out slider whose row
 * hides while the switch is on. The Scrolling section shows whether Accessibility access is
 * granted: it is checked when built and checked again each time the application becomes active,
 * and setAccessibilityOK updates the trailing control and the section footer together.
 */
#include "Preferences/CaptureSettingsPane.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Controls/DesignText.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "Design/Tokens/DesignFont.h"
#include "Platform/Permissions.h"
#include "Preferences/PermissionCoach.h"
#include "Preferences/SettingsControls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QSlider>

#include <algorithm>
namespace vintrel {

namespace {

// Lists every case of E as a label and the case's int, the form makePopUp takes; handlers cast
// currentData back to E.
template <typename E> std::vector<std::pair<QString, QVariant>> choicesOf()
{
    std::vector<std::pair<QString, QVariant>> choices;
    for (const E value : allCases<E>())
        choices.emplace_back(enumLabel(value), int(value));
    return choices;
}

// Uses the class's translation context so this free function shares the pane's translations;
// returns an empty string when access is granted, and is only called here with false.
QString scrollingFooter(bool accessibilityOK)
{
    return accessibilityOK
               ? QString()
               : QCoreApplication::translate(
                     "CaptureSettingsPane",
                     "Scrolling capture needs Accessibility access to scroll the page for you.");
}

} // namespace

CaptureSettingsPane::CaptureSettingsPane(AppModel &model, QWidget *parent)
    : PeltoSettingsPage(parent), m_model(model)
{
    setObjectName(QStringLiteral("captureSettings"));
    addWidget(makeScreenshotsSection());
    addWidget(makeDelaySection());
    addWidget(makeRecordingSection());
    addWidget(makeThumbnailSection());
    addWidget(makeEditorSection());
    addWidget(makeScrollingSection());
    // Held in m_followed; only a change to the active state re-reads the permission.
    m_followed += connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                          [this](Qt::ApplicationState state) {
                              if (state == Qt::ApplicationActive)
                                  setAccessibilityOK(Permissions::hasAccessibility());
                          });
}

QWidget *CaptureSettingsPane::makeScreenshotsSection()
{
    auto *section = new PeltoSettingsSection(tr("Screenshots"));
    m_includeCursor = new PeltoSettingsToggleRow(tr("Include the pointer"), std::nullopt, true,
                                                 CapturePreferences::includeCursor(),
                                                 &CapturePreferences::setIncludeCursor);
    m_includeCursor->setObjectName(QStringLiteral("includeCursor"));
    section->addRow(m_includeCursor);

    m_windowMode = makePopUp(choicesOf<WindowCaptureMode>(),
                             int(CapturePreferences::windowCaptureMode()), 220);
    m_windowMode->setObjectName(QStringLiteral("windowCaptureMode"));
    m_windowMode->setAccessibleName(tr("Window capture"));
    connect(m_windowMode, &QComboBox::currentIndexChanged, this, [this] {
        CapturePreferences::setWindowCaptureMode(
            WindowCaptureMode(m_windowMode->currentData().toInt()));
    });
    section->addRow(new PeltoSettingsRow(tr("Window capture"), std::nullopt, true, m_windowMode));

    // Written to the preferences and also passed to the model, which applies it.
    m_hideDesktop =
        new PeltoSettingsToggleRow(tr("Hide desktop icons and wallpaper"), std::nullopt, false,
                                   CapturePreferences::hideDesktopIcons(), [this](bool on) {
                                       CapturePreferences::setHideDesktopIcons(on);
                                       m_model.setHideDesktopIcons(on);
                                   });
    m_hideDesktop->setObjectName(QStringLiteral("hideDesktopIcons"));
    section->addRow(m_hideDesktop);
    return section;
}

QWidget *CaptureSettingsPane::makeDelaySection()
{
    auto *section = new PeltoSettingsSection(
        tr("Delayed capture"), tr("Waits, then captures the screen under the pointer. No region "
                                  "picker."));
    m_delay = new SettingsStepper(CapturePreferences::delayedCaptureSeconds(), 1, 30, 1,
                                  &settingsLabels::delay);
    m_delay->setObjectName(QStringLiteral("delay"));
    m_delay->setAccessibleName(tr("Delay"));
    // Each stepper change is stored at once as whole seconds.
    connect(m_delay, &SettingsStepper::valueChanged, this,
            [](std::int64_t seconds) { CapturePreferences::setDelayedCaptureSeconds(seconds); });
    section->addRow(new PeltoSettingsRow(tr("Delay"), std::nullopt, false, m_delay));
    return section;
}

QWidget *CaptureSettingsPane::makeRecordingSection()
{
    auto *section = new PeltoSettingsSection(tr("Recording"));
    m_clickHighlight = new PeltoSettingsToggleRow(tr("Highlight clicks"), std::nullopt, true,
                                                  CapturePreferences::recordClickHighlight(),
                                                  &CapturePreferences::setRecordClickHighlight);
    m_clickHighlight->setObjectName(QStringLiteral("recordClickHighlight"));
    section->addRow(m_clickHighlight);
    m_systemAudio = new PeltoSettingsToggleRow(tr("Capture system audio"), std::nullopt, false,
                                               CapturePreferences::recordSystemAudio(),
                                               &CapturePreferences::setRecordSystemAudio);
    m_systemAudio->setObjectName(QStringLiteral("recordSystemAudio"));
    section->addRow(m_systemAudio);
    return section;
}

QWidget *CaptureSettingsPane::makeThumbnailSection()
{
    auto *section = new PeltoSettingsSection(tr("Floating thumbnail"));
    // Both values are read once here; m_thumbTimeout then follows the slider.
    const bool stay = CapturePreferences::thumbnailUntilUsed();
    m_thumbTimeout = CapturePreferences::thumbnailTimeout();

    // Its third argument starts as !stay, the same value the toggled handler later passes to
    // setShowDivider, so the row looks the same whether built or flipped.
    m_thumbStay =
        new PeltoSettingsToggleRow(tr("Keep on screen until used"), std::nullopt, !stay, stay);
    m_thumbStay->setObjectName(QStringLiteral("thumbnailUntilUsed"));
    connect(m_thumbStay, &PeltoSettingsToggleRow::toggled, this, [this](bool on) {
        CapturePreferences::setThumbnailUntilUsed(on);
        // The time-out stays as it is; only its row comes and goes.
        m_hideAfterRow->setVisible(!on);
        m_thumbStay->setShowDivider(!on);
    });
    section->addRow(m_thumbStay);

    auto *hideAfter = new QWidget;
    hideAfter->setAttribute(Qt::WA_TranslucentBackground);
    auto *line = new QHBoxLayout(hideAfter);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_hideAfter = new QSlider(Qt::Horizontal);
    m_hideAfter->setObjectName(QStringLiteral("thumbnailTimeout"));
    m_hideAfter->setAccessibleName(tr("Hide after"));
    // Zero to twenty seconds, one second per arrow or page key.
    m_hideAfter->setRange(0, 20);
    m_hideAfter->setSingleStep(1);
    m_hideAfter->setPageStep(1);
    m_hideAfter->setFixedWidth(120);
    // A stored time-out beyond 20 s puts the knob at the end and is shown as it is.
    m_hideAfter->setValue(int(std::min(20.0, m_thumbTimeout)));
    // The interface font's digits are of one width, so the number does not jitter.
    const QFont digits = designFont::system(12);
    // The text comes from the stored time-out rather than the slider, so a stored 45 s puts the
    // knob at 20 but still reads as 45.
    m_hideAfterText = new DesignText(settingsLabels::hideAfter(m_thumbTimeout), digits,
                                     DesignText::Tone::secondary);
    m_hideAfterText->setObjectName(QStringLiteral("thumbnailTimeoutText"));
    m_hideAfterText->setFixedWidth(48);
    m_hideAfterText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_hideAfter);
    line->addWidget(m_hideAfterText);
    // Any move writes the slider's value, so a stored time-out above 20 is replaced as soon as the
    // knob is dragged.
    connect(m_hideAfter, &QSlider::valueChanged, this, [this](int seconds) {
        m_thumbTimeout = seconds;
        CapturePreferences::setThumbnailTimeout(seconds);
        m_hideAfterText->setText(settingsLabels::hideAfter(seconds));
    });
    m_hideAfterRow = new PeltoSettingsRow(tr("Hide after"), std::nullopt, false, hideAfter);
    // Hidden from the start when the thumbnail stays until used.
    m_hideAfterRow->setVisible(!stay);
    section->addRow(m_hideAfterRow);
    return section;
}

QWidget *CaptureSettingsPane::makeEditorSection()
{
    auto *section = new PeltoSettingsSection(tr("Editor"));
    m_esc = makePopUp(choicesOf<EscAction>(), int(CapturePreferences::escAction()), 200);
    m_esc->setObjectName(QStringLiteral("escAction"));
    m_esc->setAccessibleName(tr("Escape key"));
    connect(m_esc, &QComboBox::currentIndexChanged, this,
            [this] { CapturePreferences::setEscAction(EscAction(m_esc->currentData().toInt())); });
    section->addRow(new PeltoSettingsRow(tr("Escape key"), std::nullopt, false, m_esc));
    return section;
}

QWidget *CaptureSettingsPane::makeScrollingSection()
{
    const std::int64_t scrollMax = CapturePreferences::scrollingMaxHeight();
    const bool reverse = CapturePreferences::reverseScrollDirection();
    // Read once at build; later changes arrive through the application-state handler in the
    // constructor.
    const bool accessibilityOK = Permissions::hasAccessibility();

    m_scrolling = new PeltoSettingsSection(tr("Scrolling capture"));
    m_stopAfter = new SettingsStepper(scrollMax, 4000, 200000, 2000, &settingsLabels::stopAfter);
    m_stopAfter->setObjectName(QStringLiteral("scrollingMaxHeight"));
    m_stopAfter->setAccessibleName(tr("Stop after"));
    connect(m_stopAfter, &SettingsStepper::valueChanged, this,
            [](std::int64_t pixels) { CapturePreferences::setScrollingMaxHeight(pixels); });
    m_scrolling->addRow(new PeltoSettingsRow(tr("Stop after"), std::nullopt, true, m_stopAfter));

    m_reverseScroll =
        new PeltoSettingsToggleRow(tr("Reverse scroll direction"), std::nullopt, true, reverse,
                                   &CapturePreferences::setReverseScrollDirection);
    m_reverseScroll->setObjectName(QStringLiteral("reverseScrollDirection"));
    m_scrolling->addRow(m_reverseScroll);

    // The lambda reads m_accessibility when clicked, by which time the assignment has finished,
    // and hands it to the coach together with the permission kind.
    m_accessibility = permissionTrailing(accessibilityOK, [this] {
        PermissionCoach::shared().start(PermissionKind::accessibility, m_accessibility);
    });
    m_accessibility->setObjectName(QStringLiteral("accessibility"));
    m_scrolling->addRow(
        new PeltoSettingsRow(tr("Accessibility"), std::nullopt, false, m_accessibility));
    // Applies the initial permission state to the control and to the footer in one place.
    setAccessibilityOK(accessibilityOK);
    return m_scrolling;
}

// Granted clears the footer; otherwise the footer explains why scrolling capture needs access.
void CaptureSettingsPane::setAccessibilityOK(bool granted)
{
    m_accessibility->setGranted(granted);
    m_scrolling->setFooter(granted ? std::nullopt : std::optional(scrollingFooter(false)));
}

// Returns the label's text as displayed, which can differ from the slider's value when the stored
// time-out is beyond 20.
QString CaptureSettingsPane::hideAfterText() const
{
    return m_hideAfterText->text();
}

} // namespace vintrel
