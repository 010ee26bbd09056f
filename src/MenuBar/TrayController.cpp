#include "MenuBar/TrayController.h"

#include "App/AppCommand.h"
#include "App/AppModel.h"
#include "App/RecordingStatus.h"
#include "Design/Tokens/PeltoAppIcon.h"
#include "Foundation/Brand.h"
#include "MenuBar/MenuBarView.h"
#include "MenuBar/MenuPanelSurface.h"
#include "MenuBar/MenuWindowFitter.h"
#include "Platform/WindowHints.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace vintrel {

TrayController::TrayController(AppModel &model, Actions actions, QObject *parent)
    : QObject(parent), m_model(model), m_actions(std::move(actions))
{
}

TrayController::~TrayController() = default;

void TrayController::install()
{
    buildMenu();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        buildPanel(true);
        m_tray = std::make_unique<QSystemTrayIcon>(PeltoAppIcon::shipped());
        m_tray->setToolTip(Brand::displayName());
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger)
                        togglePanel();
                });
        m_tray->show();
    } else {
        buildPanel(false);
        showPanel();
    }
    connect(&m_model.recordingStatus(), &RecordingStatus::changed, this,
            &TrayController::showRecordingState);
    showRecordingState();
}

QString TrayController::statusText() const
{
    if (m_tray)
        return m_tray->toolTip();
    return m_window ? m_window->windowTitle() : QString();
}

QIcon TrayController::recordingIcon(const QIcon &icon)
{
    QIcon marked;
    for (const int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap = icon.pixmap(QSize(side, side));
        if (pixmap.isNull()) {
            pixmap = QPixmap(side, side);
            pixmap.fill(Qt::transparent);
        }
        const double scale = pixmap.devicePixelRatio();
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // A red dot over the lower right quarter, with a white rim that keeps it apart from
        // the icon and from a dark or a light tray alike.
        const double dot = side * 0.5;
        const QRectF place(side - dot, side - dot, dot, dot);
        painter.setPen(QPen(Qt::white, std::max(1.0, side / 16.0)));
        painter.setBrush(QColor(0xe0, 0x20, 0x20));
        painter.drawEllipse(place.adjusted(0.5, 0.5, -0.5, -0.5));
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        marked.addPixmap(pixmap);
    }
    return marked;
}

void TrayController::showRecordingState()
{
    const bool recording = m_model.isRecording();
    const QString text =
        recording ? MenuBarView::recordingLabel(m_model.recordingElapsed()) : Brand::displayName();
    if (m_tray) {
        // The icon changes only when the state does; the tooltip follows every tick.
        if (recording != m_showsRecording)
            m_tray->setIcon(recording ? recordingIcon(PeltoAppIcon::shipped())
                                      : PeltoAppIcon::shipped());
        if (m_tray->toolTip() != text)
            m_tray->setToolTip(text);
    } else if (m_window && m_window->windowTitle() != text) {
        m_window->setWindowTitle(text);
    }
    m_showsRecording = recording;
}

void TrayController::buildPanel(bool asPopup)
{
    m_popup = asPopup;
    m_window = std::make_unique<MenuPanelSurface>(asPopup ? Qt::Popup | Qt::FramelessWindowHint
                                                          : Qt::Window);
    m_window->setWindowTitle(Brand::displayName());
    m_window->setObjectName(QStringLiteral("VintrelPanel"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The fitter alone sizes the window, so it knows the frame it grows from.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_view = new MenuBarView(m_model);
    layout->addWidget(m_view);
    connect(m_view, &MenuBarView::dismissRequested, this, [this] {
        // A panel window without a tray stays: it is the program's only way in.
        if (m_popup)
            hidePanel();
    });
    connect(m_view, &MenuBarView::grantScreenRecordingRequested, this, [this] {
        if (m_actions.grantScreenRecording)
            m_actions.grantScreenRecording();
    });
    connect(m_view, &MenuBarView::quitRequested, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    connect(m_view, &MenuBarView::contentSizeChanged, this, [this] {
        if (!m_window->isVisible())
            return;
        m_sizePending = true;
        fitPendingSize();
    });
    m_window->installEventFilter(this);
    m_fitRetry.setSingleShot(true);
    m_fitRetry.setInterval(fitRetryMs);
    connect(&m_fitRetry, &QTimer::timeout, this, &TrayController::fitPendingSize);
}

void TrayController::fitPendingSize()
{
    if (!m_sizePending || !m_window->isVisible())
        return;
    // Resizing a minimised window brings it back: the window the user minimised stays so, and
    // takes its new size once it is restored.
    if (m_window->isMinimized()) {
        m_fitRetry.stop();
        return;
    }
    if (!m_popup) {
        // What Qt has not heard of yet: a minimising whose events are still on their way (the
        // pointer's leaving the unmapped window comes first), or a move by the window manager
        // under the user's hand or an animation of its own. A size asked for meanwhile brings
        // the window back, or takes it back to where it stood, and a move's end undoes it.
        QWindow *handle = m_window->windowHandle();
        const bool held =
            windowHints::minimisedOnServer(handle) || windowHints::keyboardHeldElsewhere();
        m_unknownPlaceRounds = held ? 0 : m_unknownPlaceRounds + 1;
        // A manager that never tells where the window went keeps it from its size a while only.
        if (held ||
            (!windowHints::placeKnown(handle) && m_unknownPlaceRounds < unknownPlaceRoundsBound)) {
            m_fitRetry.start();
            return;
        }
    }
    m_fitRetry.stop();
    m_sizePending = false;
    m_unknownPlaceRounds = 0;
    MenuWindowFitter::apply(m_window.get(), m_view->contentSize(), m_anchor);
}

void TrayController::buildMenu()
{
    m_menu = std::make_unique<QMenu>();
    QMenu *capture = m_menu->addMenu(QStringLiteral("Capture"));
    for (const AppCommand command : appCommands::captureMenu) {
        if (command == AppCommand::recordDemo)
            capture->addSeparator();
        QAction *action = capture->addAction(appCommands::title(command, m_model));
        action->setData(int(command));
        connect(action, &QAction::triggered, this,
                [this, command] { appCommands::run(command, m_model); });
    }
    connect(capture, &QMenu::aboutToShow, this, &TrayController::refreshMenu);
    m_menu->addSeparator();
    QAction *settings = m_menu->addAction(QStringLiteral("Settings\u2026"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, [this] { m_model.showSettings(std::nullopt); });
    QAction *updates = m_menu->addAction(QStringLiteral("Check for Updates\u2026"));
    connect(updates, &QAction::triggered, this, [this] {
        if (m_actions.checkForUpdates)
            m_actions.checkForUpdates();
    });
    m_menu->addSeparator();
    QAction *quit = m_menu->addAction(QStringLiteral("Quit ") + Brand::displayName());
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
}

void TrayController::refreshMenu()
{
    for (QAction *action : m_menu->findChildren<QAction *>()) {
        if (!action->data().isValid())
            continue;
        const auto command = AppCommand(action->data().toInt());
        action->setText(appCommands::title(command, m_model));
        action->setEnabled(appCommands::isEnabled(command, m_model));
    }
}

QPoint TrayController::panelPosition()
{
    const QRect icon = m_tray ? m_tray->geometry() : QRect();
    const QPoint anchor = icon.isValid() ? icon.center() : QCursor::pos();
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QSize size = m_window->sizeHint();
    // Below a top tray, above a bottom one; kept on the screen either way.
    const bool trayAtBottom = anchor.y() > available.center().y();
    m_anchor = trayAtBottom ? MenuWindowFitter::Anchor::bottom : MenuWindowFitter::Anchor::top;
    const int top = icon.isValid() ? (trayAtBottom ? icon.top() - size.height() : icon.bottom() + 1)
                                   : (trayAtBottom ? anchor.y() - size.height() : anchor.y());
    const QRect frame(QPoint(anchor.x() - size.width() / 2, top), size);
    return MenuWindowFitter::keptWithin(frame, available).topLeft();
}

void TrayController::showPanel()
{
    if (!m_window)
        return;
    // Opened anew, the panel shows what changed while it waited for the pointer to leave; one
    // that is only raised stays as it is under the pointer.
    if (!m_window->isVisible())
        m_view->releaseLayout();
    m_view->refreshScreenPermission();
    m_window->adjustSize();
    // A panel window keeps its top-left corner, wherever the window manager or the user put it.
    m_anchor = MenuWindowFitter::Anchor::top;
    if (m_popup)
        m_window->move(panelPosition());
    // Asked for again, a minimised panel window comes back too; show() alone leaves it so.
    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool TrayController::eventFilter(QObject *watched, QEvent *event)
{
    // Restored, or told by the window manager where a move left it: a size that waited is
    // applied, after the event has been handled, so that the window is back when it is resized.
    if (watched == m_window.get() && m_sizePending &&
        (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Move))
        QMetaObject::invokeMethod(this, &TrayController::fitPendingSize, Qt::QueuedConnection);
    return QObject::eventFilter(watched, event);
}

void TrayController::hidePanel()
{
    if (m_window)
        m_window->hide();
}

void TrayController::togglePanel()
{
    if (isPanelVisible())
        hidePanel();
    else
        showPanel();
}

bool TrayController::isPanelVisible() const
{
    return m_window && m_window->isVisible();
}

QWidget *TrayController::panelWindow() const
{
    return m_window.get();
}

} // namespace vintrel
