/*
 * Builds the first setup page and keeps it in step with what the display server allows. The
 * constructor reads both checks and the save folder once. It then lays out the header, the two
 * cards, the folder row, the note and the footer. applyState() pushes the two flags into the
 * cards, the note and the buttons. refreshPermissionState() rereads both flags and calls
 * applyState() again; it runs whenever the program becomes active and, while the page is shown, on
 * the poll that showEvent starts and hideEvent cancels. Choosing a folder writes it to the capture
 * preferences and shows what they then hold.
 */
#include "Preferences/PermissionSetupPage.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoGlassPermissionCard.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoAppIcon.h"
#include "Design/Tokens/PeltoGlassMetrics.h"
#include "Platform/FolderDialog.h"
#include "Platform/Permissions.h"
#include "Preferences/SettingsControls.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vintrel {

// The flags and the folder are read in the initializer list, before any widget exists, because the
// card constructors and makeFolderSection() use them.
PermissionSetupPage::PermissionSetupPage(AppModel &model, std::function<void()> onNext,
                                         std::function<void()> onLater, QWidget *parent)
    : QWidget(parent), m_model(model), m_onNext(std::move(onNext)), m_onLater(std::move(onLater)),
      m_screenOK(Permissions::hasScreenCapture()),
      m_accessibilityOK(Permissions::hasAccessibility()),
      m_folder(CapturePreferences::screenshotsFolder())
{
    setObjectName(QStringLiteral("permissionsPage"));
    QVBoxLayout *column = setupPage::column(this);
    column->addWidget(makeHeader());
    column->addSpacing(24);

    // On X11 nothing is granted from a settings page: the X server offers what is needed or
    // not. The cards say which, and why it is missing, with nothing to click that cannot help.
    m_screenCard = new PeltoGlassPermissionCard(tr("Reading the screen"), QString(),
                                                QStringLiteral("gearshape"), m_screenOK, {});
    m_screenCard->setObjectName(QStringLiteral("screenCard"));
    m_accessibilityCard = new PeltoGlassPermissionCard(
        tr("The XTEST extension"), QString(), QStringLiteral("lock.fill"), m_accessibilityOK, {});
    m_accessibilityCard->setObjectName(QStringLiteral("accessibilityCard"));
    column->addWidget(m_screenCard);
    column->addSpacing(14);
    column->addWidget(m_accessibilityCard);
    column->addSpacing(14 + 4);
    column->addWidget(makeFolderSection());
    // The stretch takes up the free height, so the note and the footer sit at the bottom of the
    // page.
    column->addStretch(1);
    column->addSpacing(16);

    // Built with empty text; applyState() gives it its sentence and decides whether it is visible.
    m_note = new DesignText(QString(), designFont::system(11), DesignText::Tone::tertiary);
    m_note->setObjectName(QStringLiteral("permissionsNote"));
    m_note->setWraps(true);
    column->addWidget(m_note);
    column->addSpacing(14);
    column->addWidget(makeFooter());

    // Held in m_followed. Each return to the active state rereads both checks, so a change made
    // while another program had focus shows at once.
    m_followed += connect(qApp, &QGuiApplication::applicationStateChanged, this,
                          [this](Qt::ApplicationState s) {
                              if (s == Qt::ApplicationActive)
                                  refreshPermissionState();
                          });
    // Needed even though the cards were built with the flags: their detail text is still empty,
    // and the note, "Quit and reopen" and "Next" only take their state here.
    applyState();
}

QWidget *PermissionSetupPage::makeHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *icon = new QLabel;
    icon->setPixmap(PeltoAppIcon::image().pixmap(52, 52));
    icon->setFixedSize(52, 52);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    auto *title = new DesignText(tr("Set up permissions"), designFont::system(24, QFont::DemiBold),
                                 DesignText::Tone::primary);
    texts->addWidget(title);
    texts->addWidget(setupPage::lede(
        tr("Vintrel needs a few system permissions to capture your screen and shortcuts.")));
    row->addLayout(texts, 1);
    return header;
}

QWidget *PermissionSetupPage::makeFolderSection()
{
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *label =
        new DesignText(tr("Save folder").toUpper(), designFont::system(13, QFont::DemiBold),
                       DesignText::Tone::secondary);
    column->addWidget(label);
    auto *surface = new PeltoGlassSurface(PeltoGlassMetrics::insetRadius, false);
    auto *row = new QHBoxLayout(surface);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // Shows m_folder as read in the constructor; pickFolder() updates it later.
    m_folderText = new PathLabel(
        m_folder, {.pointSize = 13, .primary = true, .opacity = 0.82, .alignment = Qt::AlignLeft});
    m_folderText->setObjectName(QStringLiteral("saveFolder"));
    m_folderText->setMinimumWidth(40);
    // The Ignored horizontal policy lets a long path shrink to the row's width, down to 40 px,
    // instead of widening the page.
    m_folderText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_folderText, 1);
    row->addSpacing(8);
    auto *choose = PeltoButton::make<PeltoSecondaryButtonStyle>(tr("Choose…"));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    connect(choose, &QAbstractButton::clicked, this, [this] { pickFolder(); });
    row->addWidget(choose);
    column->addWidget(surface);
    return section;
}

QWidget *PermissionSetupPage::makeFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *later = PeltoButton::make<PeltoGhostButtonStyle>(tr("Later"));
    later->setObjectName(QStringLiteral("later"));
    connect(later, &QAbstractButton::clicked, this, [this] {
        // With a null callback, "Later" does nothing.
        if (m_onLater)
            m_onLater();
    });
    m_reopen = PeltoButton::make<PeltoSecondaryButtonStyle>(tr("Quit and reopen"));
    m_reopen->setObjectName(QStringLiteral("quitAndReopen"));
    connect(m_reopen, &QAbstractButton::clicked, this, [this] { quitAndReopen(); });
    m_next = PeltoButton::make<PeltoPrimaryButtonStyle>(tr("Next"));
    m_next->setObjectName(QStringLiteral("next"));
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        // Checks again even though "Next" is disabled while anything is missing, so a programmatic
        // click cannot advance either; a null callback also does nothing.
        if (allGranted() && m_onNext)
            m_onNext();
    });
    row->addWidget(later);
    row->addStretch(1);
    row->addWidget(m_reopen);
    row->addWidget(m_next);
    return footer;
}

QAbstractButton *PermissionSetupPage::defaultButton() const
{
    return m_next;
}

QString PermissionSetupPage::screenText(bool offered)
{
    // When offered, a sentence saying what the server allows; when missing, the shared per-kind
    // instruction, so the card says why.
    return offered ? tr("The X server lets Vintrel read the screen, to take screenshots and "
                        "record it.")
                   : permissionKinds::instruction(PermissionKind::screenRecording);
}

QString PermissionSetupPage::xtestText(bool offered)
{
    return offered ? tr("The X server offers XTEST, with which scrolling capture turns the "
                        "mouse wheel.")
                   : permissionKinds::instruction(PermissionKind::accessibility);
}

void PermissionSetupPage::applyState()
{
    m_screenCard->setGranted(m_screenOK);
    m_screenCard->setDetail(screenText(m_screenOK));
    m_accessibilityCard->setGranted(m_accessibilityOK);
    m_accessibilityCard->setDetail(xtestText(m_accessibilityOK));
    m_note->setText(tr("Once the X server offers what is missing, you may need to quit and "
                       "reopen Vintrel."));
    // Shown while either check fails; for example, a readable screen without XTEST still shows the
    // note.
    m_note->setVisible(!allGranted());
    // Depends only on the screen check. With the screen readable and XTEST missing, "Quit and
    // reopen" stays hidden while "Next" stays disabled.
    m_reopen->setVisible(!m_screenOK);
    m_next->setEnabled(allGranted());
}

void PermissionSetupPage::refreshPermissionState()
{
    // Each call asks the display server afresh; applyState() runs even when nothing changed, which
    // only rewrites the same text and states.
    m_screenOK = Permissions::hasScreenCapture();
    m_accessibilityOK = Permissions::hasAccessibility();
    applyState();
}

void PermissionSetupPage::quitAndReopen(const Permissions::RelaunchSetup &how)
{
    // On failure the program stays open and the error's message goes to the model's status line.
    if (const auto reopened = Permissions::relaunch(how); !reopened)
        m_model.setStatus(reopened.error().message());
}

void PermissionSetupPage::pickFolder()
{
    // The dialog opens at the current folder; nullopt means it was cancelled.
    const std::optional<QString> chosen = FolderDialog::shared().ask({m_folder, {}, {}, this});
    // Cancelling and an empty choice both leave the stored folder untouched.
    if (!chosen || chosen->isEmpty())
        return;
    CapturePreferences::setScreenshotsFolder(*chosen);
    // Read back from the preferences rather than taken from `chosen`, so the label shows what was
    // actually stored.
    m_folder = CapturePreferences::screenshotsFolder();
    m_folderText->setPath(m_folder);
}

void PermissionSetupPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show restarts the 0.5 s poll.
    startPolling();
}

void PermissionSetupPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hiding, including the window closing, stops the poll, so no reads run for a page that is off
    // screen.
    stopPolling();
}

void PermissionSetupPage::startPolling()
{
    // Cancelling first means that a second show without a hide in between never leaves two polls
    // running.
    stopPolling();
    // isPolling() reports this task's pending state.
    m_poll = Scheduler::shared().every(pollSeconds, this, [this] { refreshPermissionState(); });
}

void PermissionSetupPage::stopPolling()
{
    m_poll.cancel();
}

} // namespace vintrel
