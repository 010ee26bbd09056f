/*
 * Draws a fading red ring wherever the user left-clicks in another program during a recording.
 * start subscribes to a global press monitor, and each qualifying press reaches flash. flash
 * renders a ring for the local screen scale, shows it through ScreenMarks, starts its fade and
 * schedules its removal by id. stop drops the subscription, cancels pending removals and hides
 * every ring still listed. When the Setup hooks are set, they replace the shared monitor, marks,
 * preference and scale lookup.
 */
#include "Recording/ClickHighlightController.h"

#include "Platform/DisplayServer.h"
#include "Recording/RecordingPreferences.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

const QColor kRed(255, 59, 48);

// Uses the scale of the first screen whose native frame holds the point; a point on no screen gets
// 1.
double screenScaleAt(Point native)
{
    for (const ScreenInfo &screen : DisplayServer::shared().screens()) {
        if (screen.nativeFrame.contains(native))
            return screen.scale;
    }
    return 1.0;
}

} // namespace

ClickHighlightController::ClickHighlightController() : ClickHighlightController(Setup{}) {}

ClickHighlightController::ClickHighlightController(Setup setup) : m_setup(std::move(setup)) {}

ClickHighlightController::~ClickHighlightController()
{
    stop();
}

ClickHighlightController &ClickHighlightController::shared()
{
    static ClickHighlightController controller;
    // This runs once, on the first call to shared(), so the quit connection is made only once
    // however often the controller is fetched.
    static const bool tiedToQuit = [] {
        // Rings are windows: they go while the application still runs, not at exit.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, &controller,
                             [] { controller.stop(); });
        return true;
    }();
    Q_UNUSED(tiedToQuit);
    return controller;
}

void ClickHighlightController::start()
{
    // Calling stop first makes a second start replace the subscription rather than add one, and it
    // clears rings left from before.
    stop();
    const bool enabled =
        m_setup.enabled ? m_setup.enabled() : recordingPreferences::recordClickHighlight();
    if (!enabled)
        return;
    GlobalPressMonitor &monitor = m_setup.monitor ? *m_setup.monitor : GlobalPressMonitor::shared();
    // Only left presses into other programs' windows; ours would show a ring over our own UI.
    m_subscription = monitor.subscribe([this](const PointerPress &press) {
        if (press.button == PointerButton::left && !press.overOwnWindow)
            flash(press.nativePosition);
    });
}

void ClickHighlightController::stop()
{
    m_subscription.reset();
    for (Ring &ring : m_rings) {
        ring.removal.cancel();
        ring.mark->hide();
    }
    m_rings.clear();
}

void ClickHighlightController::flash(Point nativeCentre)
{
    const double scale =
        m_setup.scaleAt ? m_setup.scaleAt(nativeCentre) : screenScaleAt(nativeCentre);
    ScreenMarks &marks = m_setup.marks ? *m_setup.marks : ScreenMarks::shared();
    auto mark = marks.show(ringPicture(scale), nativeCentre);
    // ScreenMarks may show nothing; then the press leaves nothing to fade or remove.
    if (!mark)
        return;
    mark->fadeOut(fadeDuration);
    // Rings are found again by id, not by position, because earlier rings may be erased, or stop
    // may empty the list, before this removal fires.
    const int id = m_nextRing++;
    // When the fade is over the ring goes, whatever came in between.
    ScheduledTask removal = Scheduler::shared().after(fadeDuration, this, [this, id] {
        const auto found = std::find_if(m_rings.begin(), m_rings.end(),
                                        [id](const Ring &ring) { return ring.id == id; });
        if (found == m_rings.end())
            return;
        found->mark->hide();
        m_rings.erase(found);
    });
    m_rings.push_back({std::move(mark), std::move(removal), id});
}

QImage ClickHighlightController::ringPicture(double scale)
{
    // Zero, negative, NaN and infinite scales fall back to 1, and large ones are capped at 8. At
    // scale 2 the image is ceil(56 × 2) = 112 pixels square, yet it is painted in 56-point
    // coordinates through the device pixel ratio.
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    scale = std::min(scale, 8.0);
    const int side = int(std::ceil(ringSize * scale));
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(ringInset, ringInset, ringSize - 2 * ringInset, ringSize - 2 * ringInset);
    QColor stroke = kRed;
    stroke.setAlphaF(0.85f);
    painter.setPen(QPen(stroke, ringLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
    QColor fill = kRed;
    fill.setAlphaF(0.18f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    return picture;
}

} // namespace vintrel
