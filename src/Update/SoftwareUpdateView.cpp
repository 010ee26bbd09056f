/*
 * Shows the update service's state in a small window and turns clicks and keys into service calls.
 * `content` is a pure mapping from an UpdateUIState, the status line, the display name and the
 * website host to a Content value naming the icon, texts, bar and button specs. `render` runs at
 * construction and on every state or status signal: it rereads the service, applies the Content to
 * the widgets, rebuilds the buttons only when their specs change, and refits the height.
 * `m_content` is the state `render` and `press` share: `press` matches its button specs by
 * position against `m_buttons`, so the two lists must stay in step.
 */
#include "Update/SoftwareUpdateView.h"

#include "Design/Controls/DesignText.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Foundation/Brand.h"
#include "Platform/Desktop.h"
#include "Update/UpdateFeed.h"
#include "Update/UpdateService.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace vintrel {

namespace {

using Kind = UpdateUIState::Kind;
using Action = SoftwareUpdateView::Action;
using Role = SoftwareUpdateView::Role;
using Bar = SoftwareUpdateView::Bar;

const QString refreshSymbol = QStringLiteral("arrow.triangle.2.circlepath");
constexpr int iconFrame = 44;
constexpr int iconSize = 36;
// The bar's range for a known fraction, so it moves in tenths of a percent: 0.4567 becomes 457 of
// 1000.
constexpr int barSteps = 1000;

// The state's symbol in the accent colour, drawn at 36 points in a 44-point frame.
class SymbolView : public QWidget {
public:
    explicit SymbolView(QWidget *parent) : QWidget(parent) { setFixedSize(iconFrame, iconFrame); }
    void setSymbol(const QString &name)
    {
        // `render` calls this on every state change, so an unchanged name skips the repaint.
        if (name == m_name)
            return;
        m_name = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QRectF frame(QPointF(0, 0), QSizeF(size()));
        QRectF glyph(0, 0, iconSize, iconSize);
        // Centring the 36-point glyph in the 44-point frame leaves a 4-point margin on every side.
        glyph.moveCenter(frame.center());
        peltoSymbols::paint(painter, m_name, glyph, designContext::accent(this));
    }

private:
    QString m_name;
};

} // namespace

QString SoftwareUpdateView::percentText(double fraction)
{
    // Whole percent, halves rounded away from zero: 0.994 gives 99.4, shown as "99% complete".
    const long long percent = std::llround(fraction * 100);
    return QString::number(percent) + tr("% complete");
}

SoftwareUpdateView::Content SoftwareUpdateView::content(const UpdateUIState &state,
                                                        const QString &status,
                                                        const QString &displayName,
                                                        const QString &websiteHost)
{
    Content content;
    // Shared by the checking and downloading states; the installing state builds its own disabled
    // copy so that it can be shown but not pressed.
    const Button cancel{tr("Cancel"), Action::cancel, Role::cancelAction};
    switch (state.kind()) {
    case Kind::idle:
        // Nothing runs: the outcome of the last check, or of a cancel, is the title.
        content.icon = refreshSymbol;
        content.title = status;
        content.buttons = {{tr("OK"), Action::close, Role::defaultAction}};
        break;
    case Kind::checking:
        content.icon = refreshSymbol;
        content.title = tr("Checking for updates…");
        content.detail =
            websiteHost.isEmpty()
                ? tr("%1 is contacting the update server to see whether a newer build is ready.")
                      .arg(displayName)
                : tr("%1 is contacting %2 to see whether a newer build is ready.")
                      .arg(displayName, websiteHost);
        content.bar = Bar::indeterminate;
        content.buttons = {cancel};
        break;
    case Kind::upToDate:
        content.icon = QStringLiteral("checkmark.circle");
        content.title = tr("%1 is up to date").arg(displayName);
        content.detail =
            tr("Version %1 is currently the newest version available.").arg(state.current());
        content.buttons = {{tr("OK"), Action::close, Role::defaultAction}};
        break;
    case Kind::available:
        content.icon = QStringLiteral("square.and.arrow.down");
        content.title = tr("%1 %2 is available").arg(displayName, state.version());
        content.detail = tr("You have %1. %2 can download the update and replace this app.")
                             .arg(state.current(), displayName);
        // An empty notes text leaves `notes` unset, so the notes box is hidden rather than shown
        // blank.
        if (state.notes() && !state.notes()->isEmpty())
            content.notes = state.notes();
        // "Later" has no role, so Escape does nothing here; only Return, through "Install Update",
        // acts.
        content.buttons = {{tr("Later"), Action::later},
                           {tr("Install Update"), Action::install, Role::defaultAction}};
        break;
    case Kind::downloading:
        content.icon = refreshSymbol;
        content.title = tr("Downloading %1 %2…").arg(displayName, state.version());
        content.detail = percentText(state.fraction());
        content.bar = Bar::determinate;
        content.fraction = state.fraction();
        content.buttons = {cancel};
        break;
    case Kind::installing:
        content.icon = refreshSymbol;
        content.title = tr("Installing %1 %2…").arg(displayName, state.version());
        content.detail = tr("%1 will quit and reopen on the new version.").arg(displayName);
        content.bar = Bar::indeterminate;
        content.isInstalling = true;
        // Disabled, so neither a click nor Escape (`press` skips disabled specs) can cancel while
        // installing.
        content.buttons = {{tr("Cancel"), Action::cancel, Role::cancelAction, false}};
        break;
    case Kind::failed:
        content.icon = QStringLiteral("exclamationmark.triangle");
        content.title = tr("Could not update %1").arg(displayName);
        content.detail = state.message();
        // Neither button has a role, so without a website host there is no default and Return does
        // nothing; with one, "Open" becomes the default.
        content.buttons = {{tr("Cancel"), Action::close}, {tr("Try Again"), Action::tryAgain}};
        if (!websiteHost.isEmpty())
            content.buttons.append(
                {tr("Open %1").arg(websiteHost), Action::openWebsite, Role::defaultAction});
        break;
    }
    return content;
}

SoftwareUpdateView::SoftwareUpdateView(UpdateService &updates, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_updates(updates)
{
    setWindowTitle(tr("Software Update"));
    designContext::followSchemePalette(this);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(16);

    auto *contentRow = new QHBoxLayout;
    contentRow->setSpacing(16);
    m_icon = new SymbolView(this);
    contentRow->addWidget(m_icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_title = new DesignText(QString(), designFont::system(13, QFont::DemiBold),
                             DesignText::Tone::primary, this);
    m_title->setWraps(true);
    column->addWidget(m_title);
    m_detail = new DesignText(QString(), designFont::system(12), DesignText::Tone::secondary, this);
    m_detail->setWraps(true);
    column->addWidget(m_detail);

    m_notesBox = new QWidget(this);
    auto *notesLayout = new QVBoxLayout(m_notesBox);
    notesLayout->setContentsMargins(0, 2, 0, 0);
    m_notes =
        new DesignText(QString(), designFont::system(12), DesignText::Tone::primary, m_notesBox);
    m_notes->setWraps(true);
    notesLayout->addWidget(m_notes);
    column->addWidget(m_notesBox);

    m_barBox = new QWidget(this);
    auto *barLayout = new QVBoxLayout(m_barBox);
    barLayout->setContentsMargins(0, 4, 0, 0);
    m_bar = new QProgressBar(m_barBox);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(8);
    barLayout->addWidget(m_bar);
    column->addWidget(m_barBox);
    contentRow->addLayout(column, 1);
    root->addLayout(contentRow);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    root->addLayout(m_buttonRow);

    // Both signals lead to the same `render`, which rereads state and status together, so either
    // change alone is enough.
    m_followed +=
        connect(&m_updates, &UpdateService::uiStateChanged, this, &SoftwareUpdateView::render);
    m_followed +=
        connect(&m_updates, &UpdateService::statusChanged, this, &SoftwareUpdateView::render);
    // Renders once now so the window shows the current state before any signal arrives.
    render();
}

void SoftwareUpdateView::render()
{
    const Content next = content(m_updates.uiState(), m_updates.status(), Brand::displayName(),
                                 updatefeed::websiteHost());
    // `m_icon` is always created as a SymbolView in the constructor, which is what this cast
    // depends on.
    static_cast<SymbolView *>(m_icon)->setSymbol(next.icon);
    m_title->setText(next.title);
    m_detail->setText(next.detail);
    m_detail->setVisible(!next.detail.isEmpty());
    // The text is cleared when there are no notes, so a hidden box never holds the previous
    // state's notes.
    m_notes->setText(next.notes.value_or(QString()));
    m_notesBox->setVisible(next.notes.has_value());
    m_barBox->setVisible(next.bar != Bar::none);
    if (next.bar == Bar::determinate) {
        m_bar->setRange(0, barSteps);
        // The fraction is clamped to 0..1 before scaling, so the value stays inside 0..1000.
        m_bar->setValue(int(std::lround(std::clamp(next.fraction, 0.0, 1.0) * barSteps)));
    } else if (next.bar == Bar::indeterminate) {
        // A range of 0 to 0 makes QProgressBar show a busy indicator; with `Bar::none` the bar
        // keeps its range but its box is hidden.
        m_bar->setRange(0, 0); // a busy bar
    }

    // While downloading, each progress step renders again with the same buttons; keeping them then
    // avoids recreating the Cancel button under the user's pointer on every step.
    if (next.buttons != m_content.buttons || m_buttons.isEmpty()) {
        // Buttons go later: one of them may be the sender of the change being rendered.
        for (QPushButton *button : std::as_const(m_buttons)) {
            button->hide();
            button->deleteLater();
        }
        m_buttons.clear();
        for (const Button &spec : next.buttons) {
            auto *button = new QPushButton(spec.text, this);
            // Return is handled by `keyPressEvent` through `press`, so focus must not turn a
            // button into the default.
            button->setAutoDefault(false);
            button->setDefault(spec.role == Role::defaultAction);
            button->setEnabled(spec.enabled);
            connect(button, &QPushButton::clicked, this,
                    [this, action = spec.action] { perform(action); });
            m_buttonRow->addWidget(button);
            button->setVisible(true); // at once, so the height below counts it
            m_buttons.append(button);
        }
    }
    // Stored only after the buttons are rebuilt, so `press` always pairs these specs with the
    // buttons now in the row.
    m_content = next;
    fitHeight();
}

void SoftwareUpdateView::fitHeight()
{
    // The texts just changed: measure afresh, not from the layout's cached heights.
    for (QLayout *nested : findChildren<QLayout *>())
        nested->invalidate();
    layout()->invalidate();
    // The width is fixed at 460, and wrapped texts need a height measured at that width rather
    // than a size hint.
    setFixedSize(width, layout()->totalHeightForWidth(width));
}

void SoftwareUpdateView::perform(Action action)
{
    switch (action) {
    case Action::close:
        close();
        break;
    case Action::cancel:
        // Cancel stops the check and also closes the window, unlike Later or Install, which leave
        // it open for the next render.
        m_updates.cancelCheck();
        close();
        break;
    case Action::later:
        // The window stays open; the service's next state change decides what it shows.
        m_updates.remindLater();
        break;
    case Action::install:
        m_updates.installAvailableUpdate();
        break;
    case Action::tryAgain:
        m_updates.check(true);
        break;
    case Action::openWebsite:
        // Nothing happens when the feed names no website.
        if (const auto root = updatefeed::websiteRoot())
            Desktop::shared().openUrl(*root);
        break;
    }
}

void SoftwareUpdateView::press(Role role)
{
    // The first enabled spec with the role wins; the bound on `m_buttons` keeps the index within
    // the buttons actually created.
    for (qsizetype i = 0; i < m_content.buttons.size() && i < m_buttons.size(); ++i) {
        const Button &spec = m_content.buttons[i];
        if (spec.role == role && spec.enabled) {
            perform(spec.action);
            return;
        }
    }
}

void SoftwareUpdateView::keyPressEvent(QKeyEvent *event)
{
    // Return and the keypad's Enter both press the default button.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        press(Role::defaultAction);
        event->accept();
        return;
    case Qt::Key_Escape:
        press(Role::cancelAction);
        event->accept();
        return;
    default:
        // Other keys keep the widget's usual handling.
        QWidget::keyPressEvent(event);
    }
}

void SoftwareUpdateView::closeEvent(QCloseEvent *event)
{
    // Emitted before the base handling, so listeners hear of it while the window is still shown.
    emit closing();
    QWidget::closeEvent(event);
}

} // namespace vintrel
