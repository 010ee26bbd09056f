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
// recording status and the preferences it shows, and keeps only three states of its own: the
// "More" group, the last measured size and whether the screen can be read. GUI thread.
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
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    MenuBarRow *addRow(AppCommand command, bool inset);
    QWidget *divider();
    void measure();

    AppModel &m_model;
    bool m_moreOpen = false;
    bool m_screenOK = false;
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
