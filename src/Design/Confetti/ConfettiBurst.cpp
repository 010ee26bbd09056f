/*
 * Shows confetti over every screen for a few seconds. Each burst hides and drops the previous
 * overlays and takes a new generation number. It opens one ConfettiScreenOverlay per screen only
 * when the compositor check passes, then schedules a fade and a removal. Those scheduled steps
 * check their generation, so only the latest burst's panels are faded and removed.
 */
#include "Design/Confetti/ConfettiBurst.h"

#include "Design/Confetti/ConfettiScreenOverlay.h"
#include "Foundation/SharedInstance.h"
#include "Platform/DisplayServer.h"

#include <QGuiApplication>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace vintrel {

namespace {

SharedInstance<ConfettiBurst> &confettiBurstSlot()
{
    // Without a compositor, translucent windows show as black rectangles; the compositor that
    // offers window pixmaps is the one that owns the _NET_WM_CM selection.
    static SharedInstance<ConfettiBurst> instance([] {
        // The check runs at each burst, not once at creation.
        return std::make_shared<ConfettiBurst>(
            [] { return DisplayServer::shared().providesWindowPixmaps(); });
    });
    return instance;
}

} // namespace

ConfettiBurst::ConfettiBurst(CompositorCheck compositorRunning)
    : m_compositorRunning(std::move(compositorRunning))
{
}

ConfettiBurst::~ConfettiBurst() = default;

ConfettiBurst &ConfettiBurst::shared()
{
    return confettiBurstSlot().get();
}

void ConfettiBurst::setSharedForTesting(std::shared_ptr<ConfettiBurst> burst)
{
    confettiBurstSlot().replace(std::move(burst));
}

void ConfettiBurst::play()
{
    shared().burst();
}

void ConfettiBurst::burst()
{
    // Earlier overlays are hidden before being destroyed, cutting short any fade still running on
    // them.
    for (const auto &overlay : m_overlays)
        overlay->hide();
    m_overlays.clear();
    const quint64 generation = ++m_generation;
    // Without a compositor the list stays empty; the timers still run and find nothing to do.
    if (m_compositorRunning && m_compositorRunning()) {
        for (QScreen *screen : QGuiApplication::screens())
            m_overlays.push_back(std::make_unique<ConfettiScreenOverlay>(screen));
    }
    for (const auto &overlay : m_overlays) {
        overlay->show();
        overlay->raise();
    }
    // The timers use this as their context, so they do not fire after the object is destroyed.
    QTimer::singleShot(fadeStartMs, this, [this, generation] { fadeOut(generation); });
    QTimer::singleShot(removeMs, this, [this, generation] { takeDown(generation); });
}

void ConfettiBurst::fadeOut(quint64 generation)
{
    if (generation != m_generation)
        return;
    for (const auto &overlay : m_overlays) {
        // The animation is a child of its overlay, so destroying the overlay also ends and deletes
        // the animation.
        auto *fade = new QPropertyAnimation(overlay.get(), "windowOpacity", overlay.get());
        fade->setDuration(fadeMs);
        fade->setStartValue(1.0);
        fade->setEndValue(0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void ConfettiBurst::takeDown(quint64 generation)
{
    if (generation != m_generation)
        return;
    for (const auto &overlay : m_overlays)
        overlay->hide();
    m_overlays.clear();
}

} // namespace vintrel
