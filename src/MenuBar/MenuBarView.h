#pragma once

#include "App/AppCommand.h"
#include "Foundation/ScopedConnections.h"

#include <QSizeF>
#include <QWidget>

#include <functional>
#include <map>

class QLabel;

namespace vintrel {

class AppModel;
class MenuBarRow;
class RecentCaptures;

// The content of the tray panel: the recent captures, every capture, text, translation and
// recording command, the settings, the donation page and Quit. It follows the model, the
// recording status and the preferences it shows, and keeps only a few states of its own: the
// "More" group, the last measured size, whether the screen can be read, and whether the
// pointer rests on it.
//
// The rows never move under a resting pointer for something the user did not do here: while
// the pointer is on the panel, the parts that come and go with the model (the recent
// captures, the permission row, Reopen Editor, the recording line) keep their state, and
// change once the pointer has left or the panel is opened again. Titles, shortcuts and the
// recording time follow at once, and so does the "More" group, which the user opens here. A
// row is lit exactly when the pointer is over it, also after the rows or the window moved
// under a still pointer, so the lit row is the one a click takes. GUI thread.
class MenuBarView : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 300;

    explicit MenuBarView(AppModel &model, QWidget *parent = nullptr);
    ~MenuBarView() override;

    // "Recording 1:05": whole seconds, minutes unpadded and never rolled into hours.
    static QString recordingLabel(double elapsed);
    // The row's text for an action's hotkey; none when the hotkey is switched off.
    static std::optional<QString> shortcut(HotkeyAction action);

    bool isMoreOpen() const { return m_moreOpen; }
    bool isScreenOK() const { return m_screenOK; }
    // Reads the screen permission again (the panel does so each time it is shown).
    void refreshScreenPermission();
    // Re-reads every title, shortcut and optional item from the model and preferences.
    void refresh();
    // The titles of the rows shown, top to bottom, for tests and accessibility checks.
    QStringList visibleRowTitles() const;
    MenuBarRow *row(const QString &title) const;
    RecentCaptures *recentStrip() const { return m_recent; }
    QSizeF contentSize() const { return m_contentSize; }

    // Closes the panel, then runs `action` once, after the current event.
    void dismissThen(std::function<void()> action);
    // The panel is opened anew: what waited for the pointer to leave is shown now.
    void releaseLayout();
    // Whether a change waits for the pointer to leave.
    bool isLayoutHeld() const { return m_layoutWaits; }

signals:
    // The panel is to close.
    void dismissRequested();
    // The measured content size changed; the panel's window follows it.
    void contentSizeChanged(QSizeF size);
    void quitRequested();
    void settingsRequested();
    // "Grant Screen Recording…" was chosen; the panel has closed.
    void grantScreenRecordingRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Which of the parts that come and go with the model are shown.
    struct Parts {
        bool recent = false;
        bool permission = false;
        bool reopen = false;
        bool recording = false;
        bool operator==(const Parts &) const = default;
    };
    MenuBarRow *addRow(AppCommand command, bool inset);
    QWidget *divider();
    void measure();
    Parts wantedParts() const;
    Parts shownParts() const;
    void showParts(const Parts &parts);
    void refreshRecent(bool shown);
    // Lights the row under the pointer, and only that one.
    void syncHover();
    bool pointerIsOver() const;

    AppModel &m_model;
    bool m_moreOpen = false;
    bool m_screenOK = false;
    // The pointer came onto the panel and has not left it; a hiding does not count as leaving.
    bool m_pointerRests = false;
    bool m_layoutWaits = false;
    QSizeF m_contentSize;

    RecentCaptures *m_recent = nullptr;
    QWidget *m_recentDivider = nullptr;
    MenuBarRow *m_permissionRow = nullptr;
    QWidget *m_permissionDivider = nullptr;
    std::map<AppCommand, MenuBarRow *> m_rows;
    MenuBarRow *m_moreRow = nullptr;
    QWidget *m_moreGroup = nullptr;
    QWidget *m_recordingLine = nullptr;
    QLabel *m_recordingText = nullptr;
    std::vector<MenuBarRow *> m_allRows;
    ScopedConnections m_followed;
};

} // namespace vintrel
