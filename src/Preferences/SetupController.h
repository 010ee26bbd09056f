#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace vintrel {

class AppModel;

class SetupView;
class SetupWindow;

// Decides when the first-run setup window shows, shows it and ends it. It is needed while the
// screen cannot be read or input cannot be synthesized, at no other time. Once the user has
// put it away ("Later", "I’m ready" or the close button) it stays away for the rest of the
// run, as a missing permission here is often not the user's to change; the next launch asks
// again. The window is made once and kept. GUI thread.
class SetupController : public QObject {
    Q_OBJECT

public:
    struct Setup {
        // The model whose status line the pages write; null: AppModel::shared(), read when
        // the window is made.
        AppModel *model = nullptr;
    };

    explicit SetupController(QObject *parent = nullptr);
    explicit SetupController(Setup setup, QObject *parent = nullptr);
    ~SetupController() override;

    static SetupController &shared();
    static void setSharedForTesting(std::shared_ptr<SetupController> controller);

    // Screen capture missing, or else input synthesis missing (read only when capture is
    // allowed). Neither prompts.
    static bool missingRequiredPermissions();
    static bool needsSetup() { return missingRequiredPermissions(); }

    // Shows the window when the setup is needed and was not put away in this run.
    void showIfNeeded();
    // Takes the setup hold, makes the window on first use and brings it forward.
    void show();
    // Marks the setup seen and closes the window.
    void finish();

    SetupWindow *window() const { return m_window; }
    SetupView *view() const;
    bool putAwayForRun() const { return m_putAway; }
    AppModel &model() const;

private:
    friend class SetupWindow;
    void windowWillClose();

    const Setup m_setup;
    QPointer<SetupWindow> m_window;
    bool m_putAway = false;
};

// The setup window: 540 × 640, fixed, with only a close button.
class SetupWindow : public QWidget {
    Q_OBJECT
public:
    explicit SetupWindow(SetupController &controller);
    SetupView *view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    SetupController &m_controller;
    SetupView *m_view;
};

} // namespace vintrel
