/*
 * Turns cursor samples into one crop rectangle per frame. Each cameraRect call looks up the cursor
 * point nearest in time and estimates its speed over a short window. From that speed it picks one
 * of three target zooms and eases the zoom toward it. It moves the smoothed centre only when the
 * cursor has left a dead zone, then clamps the crop inside the frame. m_smoothedZoom and
 * m_smoothedPoint carry over between calls; setSamples restarts both through resetSmoothing.
 */
#include "Recording/AutoZoomEngine.h"

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

constexpr double speedWindow = 0.12;   // seconds either side of a time
constexpr double shortestSpan = 0.001; // seconds, the least a distance is divided by
constexpr double restingSpeed = 48;    // pixels per second; slower zooms in
constexpr double fastSpeed = 900;      // pixels per second; faster pulls back
constexpr double zoomIn = 1.55;
constexpr double zoomOut = 1.12;
constexpr double zoomBetween = 1.35;
constexpr double zoomEasing = 0.08; // share of the gap to the target zoom per call
constexpr double deadZone = 10;     // pixels
constexpr double followSpeed = 400; // pixels per second
constexpr double followFast = 0.28;
constexpr double followSlow = 0.16;

} // namespace

AutoZoomEngine::AutoZoomEngine(std::vector<CursorSample> samples) : m_samples(std::move(samples))
{
    resetSmoothing();
}

AutoZoomEngine &AutoZoomEngine::shared()
{
    static AutoZoomEngine engine;
    return engine;
}

void AutoZoomEngine::setSamples(std::vector<CursorSample> samples)
{
    m_samples = std::move(samples);
    resetSmoothing();
}

void AutoZoomEngine::resetSmoothing()
{
    m_smoothedPoint =
        m_samples.empty() ? std::nullopt : std::optional<Point>(m_samples.front().point);
    m_smoothedZoom = restingZoom;
}

// This returns the first index whose time is at least `time`, or size() if there is none. It
// relies on the samples being in ascending time.
size_t AutoZoomEngine::lowerBound(double time) const
{
    size_t lo = 0;
    size_t hi = m_samples.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (m_samples[mid].time < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

Point AutoZoomEngine::interpolatedPoint(double time) const
{
    if (m_samples.empty())
        return Point(0, 0);
    const size_t i = lowerBound(time);
    if (i == 0)
        return m_samples.front().point;
    if (i == m_samples.size())
        return m_samples.back().point;
    const CursorSample &a = m_samples[i - 1];
    const CursorSample &b = m_samples[i];
    // The nearer sample is taken whole; on a tie the later one.
    return time - a.time < b.time - time ? a.point : b.point;
}

double AutoZoomEngine::cursorSpeed(double time) const
{
    // Only samples in [time − 0.12, time + 0.12) count, and fewer than two give speed 0. For
    // example, samples at 1.0 s (0,0) and 1.1 s (30,40) at time 1.05 give 50 px over 0.1 s, which
    // is 500 px/s, so the target is zoomBetween.
    const size_t i0 = lowerBound(time - speedWindow);
    const size_t i1 = lowerBound(time + speedWindow);
    if (i1 < i0 + 2)
        return 0;
    const CursorSample &a = m_samples[i0];
    const CursorSample &b = m_samples[i1 - 1];
    const double distance = std::hypot(b.point.x - a.point.x, b.point.y - a.point.y);
    return distance / std::max(b.time - a.time, shortestSpan);
}

Rect AutoZoomEngine::cameraRect(double time, Size videoSize)
{
    const double W = videoSize.width;
    const double H = videoSize.height;
    if (m_samples.empty())
        return Rect(0, 0, W, H);
    const Point p = interpolatedPoint(time);
    const double v = cursorSpeed(time);
    const double target = v < restingSpeed ? zoomIn : v > fastSpeed ? zoomOut : zoomBetween;
    // Each call closes 8% of the gap. Starting from 1.4 toward 1.55, one step gives 1.412, so
    // repeated calls approach the target without overshooting it.
    m_smoothedZoom += (target - m_smoothedZoom) * zoomEasing;
    if (!m_smoothedPoint) {
        m_smoothedPoint = p;
    } else {
        const double dx = p.x - m_smoothedPoint->x;
        const double dy = p.y - m_smoothedPoint->y;
        // Moves under 10 px leave the centre still, which keeps the camera from jittering. Larger
        // gaps are closed by 28% or 16% per call, depending on speed.
        if (std::hypot(dx, dy) >= deadZone) {
            const double f = v > followSpeed ? followFast : followSlow;
            m_smoothedPoint = Point(m_smoothedPoint->x + dx * f, m_smoothedPoint->y + dy * f);
        }
    }
    const Point c = *m_smoothedPoint;
    const double w = W / m_smoothedZoom;
    const double h = H / m_smoothedZoom;
    // The zoom stays between 1.12 and 1.55, so the crop is always smaller than the frame. For
    // example, W=1920 and zoom 1.5 give w=1280; a cursor at x=1900 clamps x to 640.
    const double x = std::min(std::max(c.x - w / 2, 0.0), W - w);
    const double y = std::min(std::max(c.y - h / 2, 0.0), H - h);
    return Rect(x, y, w, h);
}

} // namespace vintrel
