/*
 * Builds the tray panel as one fixed-width column and keeps it in step with the model, the
 * preferences and the pointer. The constructor creates every row once and wires model and
 * preference signals to refresh(). refresh() decides which optional parts to show, holding them
 * while the pointer rests, then rewrites each row's content and defers measure(). measure()
 * settles the layout, relights the row under the pointer and reports a changed size. Enter, leave
 * and show events set whether the pointer rests, and a filter on the top window relights rows
 * after the window moves; row actions pass through dismissThen().
 */
#include "MenuBar/MenuBarView.h"

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/TabularDigits.h"
#include "Foundation/Brand.h"
#include "Foundation/PreferenceStore.h"
#include "MenuBar/KoFiSupport.h"
#include "MenuBar/MenuBarRow.h"
#include "MenuBar/RecentCaptures.h"
#include "Platform/Permissions.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vintrel {

namespace {

// A red dot 7 points across.
class RecordingDot final : public QWidget {
public:
    // Fixed at 7 by 7, so the layout never stretches it and the ellipse fills the whole widget.
    RecordingDot() { setFixedSize(7, 7); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 59, 48));
        painter.drawEllipse(rect());
    }
};

// The recording time: its digits keep one width, so the line does not shimmer every second.
class TabularLabel final : public QLabel {
public:
    // Measured with the same tabular widths that paintEvent draws with, so the layout reserves
    // exactly the space the drawn text takes, whatever the digits are.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(tabularDigits::width(font(), text()))),
                     int(std::ceil(metrics.height())));
    }
    // Equal to the hint, so the layout cannot squeeze the time below the width it is drawn at.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        painter.setPen(DesignColors::secondary(designContext::scheme(this)));
        tabularDigits::draw(painter, QRectF(rect()), Qt::AlignLeft, text());
    }
};

// A 9-point strip with a one-pixel rule across its middle, inset 8 points on the left and 9 on the
// right.
class MenuDivider final : public QWidget {
public:
    MenuDivider()
    {
        setFixedHeight(9);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(DesignColors::separator(designContext::scheme(this)));
        painter.drawLine(8, 4, width() - 9, 4);
    }
};

// Only the hotkey keys and "historyEnabled" change what the rows show; every other preference
// change is ignored.
bool isHotkeyPreference(const QString &key)
{
    return key.startsWith(QLatin1String("hotkey_")) || key.startsWith(QLatin1String("hotkeyOff_"));
}

} // namespace

// The screen permission is read here and again on each show through refreshScreenPermission().
MenuBarView::MenuBarView(AppModel &model, QWidget *parent)
    : QWidget(parent), m_model(model), m_screenOK(Permissions::hasScreenCapture())
{
    setFixedWidth(panelWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(6, 6, 6, 6);
    stack->setSpacing(2);
    // SetFixedSize makes the panel take its layout's size hint, so hiding a part shrinks the
    // panel, and measure() reads that hint.
    stack->setSizeConstraint(QLayout::SetFixedSize);

    // Starts empty; refreshRecent() fills it. Choosing a capture closes the panel first, then
    // restores the shot.
    m_recent = new RecentCaptures(
        {},
        [this](const CaptureShot &shot) { dismissThen([this, shot] { m_model.restore(shot); }); },
        [this](const CaptureShot &shot) { return m_model.historyImage(shot); });
    stack->addWidget(m_recent);
    m_recentDivider = divider();
    stack->addWidget(m_recentDivider);

    m_permissionRow =
        new MenuBarRow({.title = QStringLiteral("Grant Screen Recording\u2026"),
                        .symbol = QStringLiteral("exclamationmark.triangle")},
                       [this] { dismissThen([this] { emit grantScreenRecordingRequested(); }); });
    m_allRows.push_back(m_permissionRow);
    stack->addWidget(m_permissionRow);
    m_permissionDivider = divider();
    stack->addWidget(m_permissionDivider);

    for (const AppCommand command :
         {AppCommand::captureArea, AppCommand::captureScreen, AppCommand::captureWindow,
          AppCommand::captureFrontWindow, AppCommand::copyText, AppCommand::translateArea})
        stack->addWidget(addRow(command, false));

    // The only row that does not dismiss: it flips m_moreOpen and refreshes, which swaps the
    // chevron and shows or hides the whole group.
    m_moreRow = new MenuBarRow({.title = QStringLiteral("More"),
                                .symbol = QStringLiteral("ellipsis"),
                                .trailing = QStringLiteral("chevron.right")},
                               [this] {
                                   m_moreOpen = !m_moreOpen;
                                   refresh();
                               });
    m_allRows.push_back(m_moreRow);
    stack->addWidget(m_moreRow);

    m_moreGroup = new QWidget;
    auto *more = new QVBoxLayout(m_moreGroup);
    more->setContentsMargins(0, 0, 0, 0);
    more->setSpacing(2);
    // These rows sit inside m_moreGroup, so a single setVisible on the group hides or shows all
    // six.
    for (const AppCommand command :
         {AppCommand::scrollingCapture, AppCommand::repeatLastArea, AppCommand::delayedCapture,
          AppCommand::recordDemo, AppCommand::recordArea, AppCommand::reopenEditor})
        more->addWidget(addRow(command, true));
    stack->addWidget(m_moreGroup);

    stack->addWidget(divider());

    m_recordingLine = new QWidget;
    auto *line = new QHBoxLayout(m_recordingLine);
    line->setContentsMargins(12, 6, 12, 6);
    line->setSpacing(6);
    line->addWidget(new RecordingDot, 0, Qt::AlignVCenter);
    m_recordingText = new TabularLabel;
    m_recordingText->setFont(designFont::system(11));
    line->addWidget(m_recordingText, 1);
    stack->addWidget(m_recordingLine);

    auto *settings =
        new MenuBarRow({.title = QStringLiteral("Settings\u2026"),
                        .symbol = QStringLiteral("gearshape"),
                        .shortcut = QStringLiteral("Ctrl+,")},
                       [this] { dismissThen([this] { m_model.showSettings(std::nullopt); }); });
    auto *kofi = new MenuBarRow({.title = QStringLiteral("Support on Ko-fi\u2026 \u2764\uFE0F"),
                                 .symbol = QStringLiteral("cup.and.saucer.fill")},
                                [this] { dismissThen([] { KoFiSupport::open(); }); });
    // Quit emits its signal directly, with no dismissal first.
    auto *quit = new MenuBarRow({.title = QStringLiteral("Quit ") + Brand::displayName(),
                                 .symbol = QStringLiteral("power"),
                                 .shortcut = QStringLiteral("Ctrl+Q")},
                                [this] { emit quitRequested(); });
    for (MenuBarRow *row : {settings, kofi, quit}) {
        m_allRows.push_back(row);
        stack->addWidget(row);
    }
    // The panel is 300 wide with its padding: a row with a long shortcut set by the user
    // shortens its title rather than widen the panel.
    const int rowWidth =
        panelWidth - stack->contentsMargins().left() - stack->contentsMargins().right();
    // With margins of 6 on each side, each row is capped at 300 - 6 - 6 = 288.
    for (MenuBarRow *row : m_allRows)
        row->setMaximumWidth(rowWidth);

    // The recent captures, Reopen Editor, Translating… and the recording line; editing the
    // markup does not wake the tray.
    for (const auto topic : {&AppModel::historyChanged, &AppModel::captureChanged,
                             &AppModel::statusChanged, &AppModel::recordingChanged})
        m_followed += connect(&m_model, topic, this, &MenuBarView::refresh);
    m_followed += connect(&PreferenceStore::shared(), &PreferenceStore::changed, this,
                          [this](const QString &key) {
                              if (isHotkeyPreference(key) || key == QLatin1String("historyEnabled"))
                                  refresh();
                          });
    refresh();
}

MenuBarView::~MenuBarView() = default;

MenuBarRow *MenuBarView::addRow(AppCommand command, bool inset)
{
    // Only title and inset are set here; symbol, shortcut and enabled state arrive with the first
    // refresh().
    auto *row = new MenuBarRow(
        {.title = appCommands::title(command, m_model), .inset = inset},
        [this, command] { dismissThen([this, command] { appCommands::run(command, m_model); }); });
    m_rows[command] = row;
    m_allRows.push_back(row);
    return row;
}

QWidget *MenuBarView::divider()
{
    return new MenuDivider;
}

QString MenuBarView::recordingLabel(double elapsed)
{
    // Non-finite input gives 0; the clamp keeps the cast within long long. Example: 65.7 truncates
    // to 65, giving "Recording 1:05"; 3725 gives "Recording 62:05".
    const long long seconds =
        std::isfinite(elapsed) ? (long long)std::trunc(std::clamp(elapsed, -1e15, 1e15)) : 0;
    return QString::asprintf("Recording %lld:%02lld", seconds / 60, seconds % 60);
}

std::optional<QString> MenuBarView::shortcut(HotkeyAction action)
{
    // An empty combo means the hotkey is off, so the row shows no shortcut text.
    const KeyCombo combo = hotkeyActions::effectiveCombo(action);
    if (combo.isEmpty())
        return std::nullopt;
    return combo.display();
}

void MenuBarView::refreshScreenPermission()
{
    m_screenOK = Permissions::hasScreenCapture();
    refresh();
}

MenuBarView::Parts MenuBarView::wantedParts() const
{
    // The strip is wanted only when history is enabled and the model holds at least one shot.
    return {.recent = CaptureHistoryStore::isEnabled() && !m_model.history().empty(),
            .permission = !m_screenOK,
            .reopen = m_model.capturedImage().has_value(),
            .recording = m_model.isRecording()};
}

MenuBarView::Parts MenuBarView::shownParts() const
{
    // Reads each part's own hidden flag rather than isVisible(), so the answer holds while the
    // panel itself is hidden.
    return {.recent = !m_recent->isHidden(),
            .permission = !m_permissionRow->isHidden(),
            .reopen = !m_rows.at(AppCommand::reopenEditor)->isHidden(),
            .recording = !m_recordingLine->isHidden()};
}

void MenuBarView::showParts(const Parts &parts)
{
    m_recent->setVisible(parts.recent);
    m_recentDivider->setVisible(parts.recent);
    m_permissionRow->setVisible(parts.permission);
    m_permissionDivider->setVisible(parts.permission);
    m_rows.at(AppCommand::reopenEditor)->setVisible(parts.reopen);
    m_recordingLine->setVisible(parts.recording);
}

void MenuBarView::refreshRecent(bool shown)
{
    if (shown) {
        std::vector<CaptureShot> shots = m_model.history();
        // The strip shows at most CaptureHistoryStore::keepCount shots, the first ones of the
        // model's list.
        if (shots.size() > std::size_t(CaptureHistoryStore::keepCount))
            shots.resize(std::size_t(CaptureHistoryStore::keepCount));
        // Thumbnails are rebuilt only when the list itself changed.
        bool same = shots.size() == m_recent->shots().size();
        // Lists match only if they have the same length and each position has the same id, title,
        // image object and thumbnail object; any difference rebuilds the whole strip.
        for (std::size_t i = 0; same && i < shots.size(); ++i)
            same = shots[i].id == m_recent->shots()[i].id &&
                   shots[i].title == m_recent->shots()[i].title &&
                   shots[i].image.isSameObject(m_recent->shots()[i].image) &&
                   shots[i].thumbnail.isSameObject(m_recent->shots()[i].thumbnail);
        if (!same)
            m_recent->setShots(std::move(shots));
    } else if (!m_recent->shots().empty()) {
        // A hidden strip keeps no captures alive.
        m_recent->setShots({});
    }
}

void MenuBarView::refresh()
{
    const Parts wanted = wantedParts();
    // Holding happens only while the pointer rests and a part would change. Example: recording
    // stops with the pointer on the panel, so wanted.recording is false while shownParts() reports
    // true; the line stays until leaveEvent() or releaseLayout() calls refresh() again.
    m_layoutWaits = m_pointerRests && wanted != shownParts();
    const Parts parts = m_layoutWaits ? shownParts() : wanted;
    // A strip that waits to come or go keeps what it shows until then.
    if (parts.recent == wanted.recent)
        refreshRecent(wanted.recent);
    showParts(parts);

    // Every command row is rewritten on each refresh; Record Area never shows a shortcut, and each
    // row keeps the inset it was built with.
    for (const auto &[command, row] : m_rows) {
        const auto hotkey = appCommands::hotkey(command);
        row->setContent({.title = appCommands::title(command, m_model),
                         .symbol = appCommands::symbol(command, m_model),
                         .shortcut = (hotkey && command != AppCommand::recordArea)
                                         ? shortcut(*hotkey)
                                         : std::nullopt,
                         .inset = row->content().inset,
                         .isEnabled = appCommands::isEnabled(command, m_model)});
    }
    // Starts from the current content, so only the chevron changes and the title and symbol stay.
    MenuBarRow::Content more = m_moreRow->content();
    more.trailing = m_moreOpen ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
    m_moreRow->setContent(more);
    m_moreGroup->setVisible(m_moreOpen);

    m_recordingText->setText(recordingLabel(m_model.recordingElapsed()));
    // Deferred until after the current event so pending show and hide changes are in place;
    // measure() emits nothing when the size is unchanged, so several refreshes in one event cost
    // little.
    QTimer::singleShot(0, this, &MenuBarView::measure);
}

QStringList MenuBarView::visibleRowTitles() const
{
    QStringList titles;
    for (MenuBarRow *row : findChildren<MenuBarRow *>()) {
        // isVisibleTo(this) counts a row as shown even while the panel itself is hidden.
        if (row->isVisibleTo(this))
            titles << row->content().title;
    }
    return titles;
}

MenuBarRow *MenuBarView::row(const QString &title) const
{
    for (MenuBarRow *row : findChildren<MenuBarRow *>()) {
        // Returns the first row found with that title, or null when none matches.
        if (row->content().title == title)
            return row;
    }
    return nullptr;
}

void MenuBarView::dismissThen(std::function<void()> action)
{
    // The close request goes out first; the action runs from a zero timer once control returns to
    // the event loop.
    emit dismissRequested();
    QTimer::singleShot(0, this, std::move(action));
}

void MenuBarView::releaseLayout()
{
    m_pointerRests = false;
    // Refreshes only when a change is actually being held; otherwise clearing the flag is enough.
    if (m_layoutWaits)
        refresh();
}

void MenuBarView::measure()
{
    // Applies pending layout now, so row geometry and sizeHint() reflect the latest visibility
    // before hover is synced and the size is read.
    layout()->activate();
    // Rows may have moved under a still pointer, which tells no row of it.
    syncHover();
    const QSizeF size = QSizeF(sizeHint());
    // m_contentSize starts as an empty size, so the first measure always emits.
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    emit contentSizeChanged(size);
}

bool MenuBarView::pointerIsOver() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

void MenuBarView::syncHover()
{
    // Without a resting pointer no row is lit from here; rows light through their own enter
    // events.
    if (!m_pointerRests || !isVisible())
        return;
    const QPoint pointer = QCursor::pos();
    for (MenuBarRow *row : m_allRows) {
        // A hidden row is always unlit, so it cannot come back lit when shown.
        row->setHovered(row->isVisible() && row->rect().contains(row->mapFromGlobal(pointer)));
    }
}

void MenuBarView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_pointerRests = true;
}

void MenuBarView::leaveEvent(QEvent *event)
{
    // The pointer left the panel: no row stays lit, even one whose own leave was lost to a
    // window that moved or resized under the pointer.
    QWidget::leaveEvent(event);
    for (MenuBarRow *row : m_allRows)
        row->clearHover();
    // The leave that a hiding brings (the panel closing, or stepping aside for a screenshot)
    // is no move of the pointer: the panel may come back under it as it was.
    if (!isVisible())
        return;
    // A real leave ends the rest, and anything held by it is shown now.
    m_pointerRests = false;
    if (m_layoutWaits)
        refresh();
}

void MenuBarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    measure();
}

void MenuBarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Rows moved by the window manager or the fitter are lit anew where the pointer is.
    if (window() != this)
        window()->installEventFilter(this);
    // Back on screen away from the pointer: nothing waits for it any more.
    if (m_pointerRests && !pointerIsOver())
        m_pointerRests = false;
    // This also calls refresh(), so each show re-reads the model and preferences.
    refreshScreenPermission();
}

bool MenuBarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        QTimer::singleShot(0, this, &MenuBarView::syncHover);
    return QWidget::eventFilter(watched, event);
}

} // namespace vintrel
