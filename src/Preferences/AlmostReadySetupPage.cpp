/*
 * Shows the "Almost ready" setup page: two toggle cards, one for launching at login and one for
 * automatic updates, over a Back and Next row. Each card starts from its current setting, is read
 * again every time the page is shown, and writes its change the moment it is flipped. The login
 * card shows whatever loginItemSwitch::apply reports back, so a change that fails snaps back. Back
 * and Next only call the callbacks the caller passed in.
 */
#include "Preferences/AlmostReadySetupPage.h"

#include "App/AppModel.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoGlassToggleCard.h"
#include "Platform/LaunchAtLogin.h"
#include "Preferences/LoginItemSwitch.h"
#include "Update/UpdateService.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vintrel {

// The members are built in the initializer list in the same order they are declared, so each card
// exists before the body lays it out.
AlmostReadySetupPage::AlmostReadySetupPage(AppModel &model, std::function<void()> onBack,
                                           std::function<void()> onNext, QWidget *parent)
    : QWidget(parent), m_model(model),
      m_launch(new PeltoGlassToggleCard(
          tr("Launch at login"), tr("Open Vintrel automatically when you log in."),
          QStringLiteral("power.circle"), LaunchAtLogin::isEnabled())),
      m_updates(new PeltoGlassToggleCard(
          tr("Automatically download and install updates"),
          tr("When a newer build is published, Vintrel offers to download and install it."),
          QStringLiteral("gearshape"), UpdateService::autoCheck())),
      m_next(PeltoButton::make<PeltoPrimaryButtonStyle>(tr("Next")))
{
    setObjectName(QStringLiteral("almostReadyPage"));
    QVBoxLayout *column = setupPage::column(this);
    column->addWidget(setupPage::title(tr("Almost ready")));
    column->addSpacing(8);
    column->addWidget(setupPage::lede(tr("Choose how Vintrel runs on this computer.")));
    column->addSpacing(28);
    m_launch->setObjectName(QStringLiteral("launchAtLogin"));
    m_updates->setObjectName(QStringLiteral("autoUpdates"));
    column->addWidget(m_launch);
    column->addSpacing(14);
    column->addWidget(m_updates);
    column->addStretch(1);
    column->addSpacing(16);

    // The card is set to apply's return value rather than to `on`, so if enabling or disabling
    // login launch fails the switch returns to the real state.
    connect(m_launch, &PeltoGlassToggleCard::toggled, this,
            [this](bool on) { m_launch->setOn(loginItemSwitch::apply(on, m_model)); });
    connect(m_updates, &PeltoGlassToggleCard::toggled, this,
            [](bool on) { UpdateService::setAutoCheck(on); });

    auto *row = new QHBoxLayout;
    PeltoButton *back = setupPage::backButton();
    // The callbacks are moved into the lambdas, which keep them for as long as the connections
    // last.
    connect(back, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] { onBack(); });
    m_next->setObjectName(QStringLiteral("next"));
    connect(m_next, &QAbstractButton::clicked, this, [onNext = std::move(onNext)] { onNext(); });
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(m_next);
    column->addLayout(row);
}

// Next is the page's default button.
QAbstractButton *AlmostReadySetupPage::defaultButton() const
{
    return m_next;
}

// Both settings can change outside this page between showings, so the cards are refreshed from the
// sources here.
void AlmostReadySetupPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_launch->setOn(LaunchAtLogin::isEnabled());
    m_updates->setOn(UpdateService::autoCheck());
}

} // namespace vintrel
