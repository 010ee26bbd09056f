#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <memory>

class QSocketNotifier;

namespace vintrel {

class ApplicationPalette;
class DisplayLossWatch;
class TrayController;

// The running program around the model: it starts the tray, the hotkeys and the tracker of the
// front application, runs the delayed start-up checks, takes URLs from the command line and
// from later launches, and quits without losing the last edits. GUI thread only.
class ApplicationShell : public QObject {
    Q_OBJECT

public:
    // Installs the program's windows as the model's views, and gives what the toolkit draws
    // for them (menus, drop-downs, tooltips, dialogs) the palette of the desktop's scheme.
    explicit ApplicationShell(QObject *parent = nullptr);
    ~ApplicationShell() override;

    // In this order: the accessory policy, the hotkeys, the front-application tracker, the
    // tray, the desktop entry; 0.35 s later the setup check, the update check and the model
    // search. `arguments` are the program's own (without its path): each URL among them is
    // handled in order.
    void start(const QStringList &arguments);

    // A message of a later launch: its arguments one per line; none at all asks for the panel.
    void handleMessage(const QByteArray &message);
    static QByteArray messageFor(const QStringList &arguments);
    // Hands each URL of `arguments` to the URL handler, in order; every other argument is
    // refused with a line in the log.
    static void handleArguments(const QStringList &arguments);

    // Ends the event loop; the program then ends in order (see endInOrder) and without
    // losing the last edits.
    void quit();
    // Makes SIGTERM, SIGINT and SIGHUP quit as quit() does.
    void quitOnSignals();

    // Ends the program through endForLostDisplay() when `watch` sees the X server go; null
    // watches nothing.
    void watchForLostDisplay(std::unique_ptr<DisplayLossWatch> watch);
    // The X server went away: saves the pending history, exports and settings, finishes a
    // running recording into its file, writes a line to the log and ends the process with
    // status 1, without running the teardown of objects still tied to the dead server.
    [[noreturn]] void endForLostDisplay();

    TrayController *tray() const { return m_tray.get(); }

    static constexpr double launchChecksDelay = 0.35; // seconds

    // From now on each problem with the user's files (fileNotices) goes to the diagnostic log
    // and the status line, those met before first. Called by start().
    static void reportFileNotices();

private:
    // The one orderly end, at aboutToQuit while the application still runs: every window of
    // ours hidden, the history, saves and settings written, the recording finished into its
    // file, background work stopped and waited for (bounded), then the tray, the views and
    // every shared object dropped, the last made first.
    void endInOrder();
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<ApplicationPalette> m_palette;
    std::unique_ptr<TrayController> m_tray;
    std::unique_ptr<QSocketNotifier> m_signalNotifier;
    std::unique_ptr<DisplayLossWatch> m_displayLossWatch;
    bool m_quitting = false;
};

} // namespace vintrel
