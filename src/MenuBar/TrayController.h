#pragma once

#include "MenuBar/MenuWindowFitter.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace vintrel {

class AppModel;
class MenuBarView;

// The program's place in the desktop's tray: the icon, its panel and its context menu. A left
// click opens or closes the panel, a frameless popup placed at the icon (or at the pointer when
// the tray does not say where the icon is); the context menu holds the application commands.
// Without a tray the panel is a small normal window instead, shown at start and whenever a
// second launch asks. While the screen is recorded, the icon carries a red dot and its tooltip
// (or, without a tray, the panel window's title) reads "Recording m:ss"; nothing else on the
// desktop says that the screen is being recorded. GUI thread only.
class TrayController : public QObject {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> quit;
        std::function<void()> checkForUpdates;
        // Walks the user through letting the program read the screen.
        std::function<void()> grantScreenRecording;
    };

    TrayController(AppModel &model, Actions actions, QObject *parent = nullptr);
    ~TrayController() override;

    // Puts the icon in the tray, or shows the panel window when there is no tray.
    void install();
    bool hasTray() const { return m_tray != nullptr; }
    // Opens the panel (at the icon, or as a window without a tray), or raises it.
    void showPanel();
    void hidePanel();
    void togglePanel();
    bool isPanelVisible() const;

    QWidget *panelWindow() const;
    MenuBarView *panel() const { return m_view; }
    QMenu *contextMenu() const { return m_menu.get(); }
    // What the icon's tooltip reads, or the panel window's title without a tray.
    QString statusText() const;
    // The tray icon with the recording's red dot on it.
    static QIcon recordingIcon(const QIcon &icon);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPanel(bool asPopup);
    void buildMenu();
    void refreshMenu();
    // Where the popup goes by the tray icon; also chooses the edge it grows from.
    QPoint panelPosition();
    // Shows whether a recording runs, and for how long, on the icon or the panel window.
    void showRecordingState();
    // Sizes the panel's window to the content's last measured size, or leaves that size
    // waiting while the window cannot take it.
    void fitPendingSize();

    static constexpr int fitRetryMs = 100;
    static constexpr int unknownPlaceRoundsBound = 30;

    AppModel &m_model;
    Actions m_actions;
    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QWidget> m_window;
    MenuBarView *m_view = nullptr;
    bool m_popup = false;
    MenuWindowFitter::Anchor m_anchor = MenuWindowFitter::Anchor::top;
    bool m_showsRecording = false;
    // The content's size changed while the panel window could not take it (minimised, or
    // being moved by the window manager): the window takes it when it can.
    bool m_sizePending = false;
    // Asks again while the window manager holds the window without Qt being told.
    QTimer m_fitRetry;
    int m_unknownPlaceRounds = 0;
};

} // namespace vintrel
