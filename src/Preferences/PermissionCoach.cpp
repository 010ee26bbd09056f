#include "Preferences/PermissionCoach.h"

#include "Foundation/SharedInstance.h"
#include "Preferences/PermissionCoachOverlayController.h"
#include "Preferences/SettingsWindowLocator.h"

#include <QEvent>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <functional>

namespace vintrel {

namespace {
SharedInstance<PermissionCoach> &permissionCoachSlot()
{
    static SharedInstance<PermissionCoach> instance(
        [] { return std::make_shared<PermissionCoach>(); });
    return instance;
}

// Watches the control a coaching belongs to and its window: says when the control leaves the
// window or goes, when the window closes, and when Esc is pressed in it. Silent once
// disarmed; the owner then lets it go with deleteLater(), since it may be the one calling.
class OriginWatch final : public QObject {
public:
    OriginWatch(QWidget &origin, std::function<void()> left, std::function<void()> escaped)
        : m_origin(&origin), m_window(origin.window()), m_left(std::move(left)),
          m_escaped(std::move(escaped))
    {
        origin.installEventFilter(this);
        m_window->installEventFilter(this);
        connect(&origin, &QObject::destroyed, this, [this] { leave(); });
        // A shortcut, not a key filter: a control that takes Esc for itself (a shortcut
        // recorder listening) keeps it.
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window, nullptr, nullptr,
                                 Qt::WindowShortcut);
        connect(m_escape, &QShortcut::activated, this, [this] {
            if (const std::function<void()> escaped = m_escaped) {
                disarm();
                escaped();
            }
        });
    }
    ~OriginWatch() override
    {
        disarm();
        delete m_escape.data();
    }

    // The window the control stands in; null once it is gone.
    QWidget *window() const { return m_window; }

    void disarm()
    {
        m_left = {};
        m_escaped = {};
        if (m_escape)
            m_escape->setEnabled(false);
        if (m_origin)
            m_origin->removeEventFilter(this);
        if (m_window)
            m_window->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close)
            leave();
        // The control is hidden with its pane when the pane is changed; hidden with its
        // window only, it would show again with the window.
        else if (watched == m_origin && event->type() == QEvent::Hide && m_origin &&
                 !m_origin->isVisibleTo(m_window))
            leave();
        return QObject::eventFilter(watched, event);
    }

private:
    void leave()
    {
        if (const std::function<void()> left = m_left) {
            disarm();
            left();
        }
    }

    QPointer<QWidget> m_origin;
    QPointer<QWidget> m_window;
    QPointer<QShortcut> m_escape;
    std::function<void()> m_left;
    std::function<void()> m_escaped;
};
} // namespace

PermissionCoach::PermissionCoach(QObject *parent) : QObject(parent) {}

PermissionCoach::~PermissionCoach() = default;

PermissionCoach &PermissionCoach::shared()
{
    return permissionCoachSlot().get();
}

void PermissionCoach::setSharedForTesting(std::shared_ptr<PermissionCoach> coach)
{
    permissionCoachSlot().replace(std::move(coach));
}

void PermissionCoach::start(PermissionKind kind, QWidget *origin)
{
    stop();
    ++m_coaching;
    m_kind = kind;
    m_userDismissed = false;
    m_wasGrantedAtStart = permissionKinds::isGranted(kind);
    m_didPresentOverlay = false;
    m_showingSuccess = false;
    m_dropSucceededAt.reset();
    permissionKinds::openSettings(kind);
    QPointer<PermissionCoach> self(this);
    // The card's close button and Esc in the window that asked: the user ends the coaching.
    const auto dismissedByUser = [self] {
        if (self)
            self->dismissByUser();
    };
    m_overlay = std::make_unique<PermissionCoachOverlayController>(kind, dismissedByUser, [self] {
        if (self)
            self->noteDropSucceeded();
    });
    if (origin) {
        m_originWatch = new OriginWatch(
            *origin,
            [self] {
                if (self)
                    self->stop();
            },
            dismissedByUser);
        m_originWatch->setParent(this);
    }
    startTracking();
}

void PermissionCoach::dismissByUser()
{
    m_userDismissed = true;
    stop();
}

void PermissionCoach::stop()
{
    m_trackingTimer.cancel();
    if (auto *watch = static_cast<OriginWatch *>(m_originWatch.data())) {
        m_originWatch.clear();
        watch->disarm();
        watch->deleteLater();
    }
    if (m_overlay) {
        m_overlay->close();
        m_overlay.reset();
    }
    m_kind.reset();
    m_didPresentOverlay = false;
    m_wasGrantedAtStart = false;
    m_showingSuccess = false;
    m_dropSucceededAt.reset();
}

void PermissionCoach::noteDropSucceeded()
{
    if (!m_wasGrantedAtStart && !m_showingSuccess)
        m_dropSucceededAt = Scheduler::shared().now();
}

void PermissionCoach::startTracking()
{
    // Another window becoming active shows within one tick; the X connection has one watcher
    // of the active window, which the front-window tracker holds.
    m_trackingTimer = Scheduler::shared().every(tickSeconds, this, [this] { refreshPosition(); });
}

void PermissionCoach::refreshPosition()
{
    if (m_userDismissed || !m_kind)
        return;
    if (!m_showingSuccess)
        evaluateGrantSuccess(*m_kind);
    if (!m_overlay)
        return;
    std::optional<SettingsWindowSnapshot> window = SettingsWindowLocator::frontmostWindow();
    // With no settings program's window to point into, the card keeps the window of ours that
    // asked for it in sight.
    const QWidget *asking = nullptr;
    if (!window) {
        window = SettingsWindowLocator::frontmostFallbackWindow();
        if (const auto *watch = static_cast<OriginWatch *>(m_originWatch.data()))
            asking = watch->window();
    }
    if (!window) {
        if (!m_showingSuccess)
            m_overlay->hide();
        return;
    }
    if (!m_didPresentOverlay) {
        m_overlay->present(window->frame, window->visibleFrame, asking);
        m_didPresentOverlay = true;
        return;
    }
    m_overlay->updatePosition(window->frame, window->visibleFrame, asking);
}

void PermissionCoach::evaluateGrantSuccess(PermissionKind kind)
{
    // A coaching that began granted never reports success, and a drop grants nothing here:
    // only the check itself can turn the card.
    if (m_wasGrantedAtStart)
        return;
    if (permissionKinds::isGranted(kind))
        presentSuccess(false);
}

void PermissionCoach::presentSuccess(bool needsRelaunch)
{
    if (m_showingSuccess)
        return;
    m_showingSuccess = true;
    if (m_overlay)
        m_overlay->showSuccess(needsRelaunch);
    const quint64 coaching = m_coaching;
    Scheduler::shared().after(successSeconds, this, [this, coaching] {
        // A coaching started meanwhile is not this one's to end.
        if (m_coaching == coaching)
            stop();
    });
}

} // namespace vintrel
