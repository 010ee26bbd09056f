#pragma once

#include "Foundation/Scheduler.h"
#include "Platform/Permissions.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace vintrel {

class PermissionCoachOverlayController;

// Walks the user through one missing permission: floats a card over the desktop's settings
// window that says what is missing in this session's terms, follows that window every 0.12 s,
// hides while another window is active, and turns into "Access granted" once the check reads
// granted, ending 2.6 s later. A drop of the program's icon is noted but grants nothing. With no
// settings window found, the card stands low in the middle of the primary screen; asked for from
// a window of ours, it stands beside that window, or where it covers nothing the window shows.
//
// A coaching asked for from a control of one of our windows (a settings pane's button) belongs
// to it: it ends when the control leaves its window (the pane is changed) or goes, and when
// that window closes; Esc in that window closes the card as its close button does. Hiding the
// window for a moment (for a grab) ends nothing. GUI thread.
class PermissionCoach : public QObject {
    Q_OBJECT

public:
    static constexpr double tickSeconds = 0.12;
    static constexpr double successSeconds = 2.6;

    explicit PermissionCoach(QObject *parent = nullptr);
    ~PermissionCoach() override;

    static PermissionCoach &shared();
    static void setSharedForTesting(std::shared_ptr<PermissionCoach> coach);

    // Ends any coaching and starts one for `kind`, owned by `origin` when one is given.
    void start(PermissionKind kind, QWidget *origin = nullptr);
    // Ends the current coaching; safe while idle.
    void stop();
    // A drop of the icon that the target took as a copy.
    void noteDropSucceeded();

    // The permission being coached, if any.
    std::optional<PermissionKind> coaching() const { return m_kind; }
    PermissionCoachOverlayController *overlay() const { return m_overlay.get(); }
    bool userDismissed() const { return m_userDismissed; }
    bool isShowingSuccess() const { return m_showingSuccess; }
    bool didPresentOverlay() const { return m_didPresentOverlay; }
    std::optional<double> dropSucceededAt() const { return m_dropSucceededAt; }
    // Each coaching's number; the delayed end after success stops only its own.
    quint64 coachingNumber() const { return m_coaching; }

    // One tick: grant check, window tracking, card placement.
    void refreshPosition();

private:
    void startTracking();
    // The close button's road: the user ended the coaching.
    void dismissByUser();
    void evaluateGrantSuccess(PermissionKind kind);
    void presentSuccess(bool needsRelaunch);

    std::unique_ptr<PermissionCoachOverlayController> m_overlay;
    // What watches the control the coaching belongs to; null without one.
    QPointer<QObject> m_originWatch;
    ScopedTask m_trackingTimer;
    std::optional<PermissionKind> m_kind;
    bool m_userDismissed = false;
    bool m_wasGrantedAtStart = false;
    bool m_didPresentOverlay = false;
    bool m_showingSuccess = false;
    std::optional<double> m_dropSucceededAt;
    quint64 m_coaching = 0;
};

} // namespace vintrel
