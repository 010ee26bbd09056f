#include "Preferences/PermissionCoach.h"

#include "Foundation/SharedInstance.h"
#include "Preferences/PermissionCoachOverlayController.h"
#include "Preferences/SettingsWindowLocator.h"

#include <QPointer>

namespace vintrel {

namespace {
SharedInstance<PermissionCoach> &permissionCoachSlot()
{
    static SharedInstance<PermissionCoach> instance(
        [] { return std::make_shared<PermissionCoach>(); });
    return instance;
}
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

void PermissionCoach::start(PermissionKind kind)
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
    m_overlay = std::make_unique<PermissionCoachOverlayController>(
        kind,
        [self] {
            if (!self)
                return;
            self->m_userDismissed = true;
            self->stop();
        },
        [self] {
            if (self)
                self->noteDropSucceeded();
        });
    startTracking();
}

void PermissionCoach::stop()
{
    m_trackingTimer.cancel();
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
    if (!window)
        window = SettingsWindowLocator::frontmostFallbackWindow();
    if (!window) {
        if (!m_showingSuccess)
            m_overlay->hide();
        return;
    }
    if (!m_didPresentOverlay) {
        m_overlay->present(window->frame, window->visibleFrame);
        m_didPresentOverlay = true;
        return;
    }
    m_overlay->updatePosition(window->frame, window->visibleFrame);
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
