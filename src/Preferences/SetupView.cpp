/*
 * Shows the setup pages one at a time. The constructor builds the first page, and go() builds the
 * target page, fits it to the whole view and schedules the old page for deletion. Each page gets
 * its neighbours as callbacks that post go() to the event loop. Return reaches whichever page is
 * current through SetupPageWidget::defaultButton().
 */
#include "Preferences/SetupView.h"

#include "Design/Surfaces/PeltoAmbientBackground.h"
#include "Preferences/AlmostReadySetupPage.h"
#include "Preferences/LocalAISetupPage.h"
#include "Preferences/PermissionSetupPage.h"
#include "Preferences/ShortcutSetupPage.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QTimer>

namespace vintrel {

SetupView::SetupView(AppModel &model, std::function<void()> onFinish, QWidget *parent)
    : QWidget(parent), m_model(model), m_onFinish(std::move(onFinish)),
      m_background(new PeltoAmbientBackground(this))
{
    setObjectName(QStringLiteral("setupView"));
    setFixedSize(width, height);
    // This page is made before the view is shown, so it becomes visible with its parent; pages
    // built later in go() need an explicit show().
    m_current = makePage(m_page);
    m_current->setGeometry(rect());
}

QWidget *SetupView::makePage(SetupPage page)
{
    // Page changes are posted: a button may ask for one while its own page handles the click.
    const auto to = [this](SetupPage target) {
        return [this, target] { QTimer::singleShot(0, this, [this, target] { go(target); }); };
    };
    switch (page) {
    case SetupPage::permissions:
        return new PermissionSetupPage(m_model, to(SetupPage::localAI), m_onFinish, this);
    case SetupPage::localAI:
        return new LocalAISetupPage(to(SetupPage::permissions), to(SetupPage::almostReady), this);
    case SetupPage::almostReady:
        return new AlmostReadySetupPage(m_model, to(SetupPage::localAI), to(SetupPage::shortcuts),
                                        this);
    case SetupPage::shortcuts:
        return new ShortcutSetupPage(to(SetupPage::almostReady), m_onFinish, this);
    }
    // Reached only for a value outside the four enumerators; the empty page keeps m_current
    // non-null for go() and resizeEvent().
    return new QWidget(this);
}

void SetupView::go(SetupPage page)
{
    // The direction is taken before m_page changes. Going from localAI (rank 1) back to
    // permissions (rank 0) gives false.
    m_movingForward = rank(page) > rank(m_page);
    m_page = page;
    QWidget *old = m_current;
    m_current = makePage(page);
    m_current->setGeometry(rect());
    m_current->show();
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

void SetupView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *page = dynamic_cast<SetupPageWidget *>(m_current);
        QAbstractButton *button = page ? page->defaultButton() : nullptr;
        if (button && button->isEnabled() && button->isVisible())
            button->click();
        // The event is accepted even when no button fires, so Return and the keypad Enter never
        // reach the parent window.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SetupView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    if (m_current)
        m_current->setGeometry(rect());
}

} // namespace vintrel
