#pragma once

#include "Foundation/Geometry.h"
#include "Recording/CursorSample.h"

#include <optional>
#include <vector>

namespace vintrel {

// Turns a recording's cursor path into a virtual camera: for each frame, the crop that a
// zoomed export shows, centred on a smoothed cursor position, zoomed in while the cursor rests
// and pulled back while it moves fast.
//
// Not thread-safe. The shared engine holds the samples of the most recently finished recording
// and is used on the GUI thread only; each review window copies it into an engine of its own,
// which one export at a time drives on its worker thread.
class AutoZoomEngine {
public:
    static constexpr double restingZoom = 1.4;

    AutoZoomEngine() = default;
    explicit AutoZoomEngine(std::vector<CursorSample> samples);

    static AutoZoomEngine &shared();

    // In ascending time order, as recorded; never sorted here.
    const std::vector<CursorSample> &samples() const { return m_samples; }
    // Replaces the samples and resets the smoothing, even when they are the same.
    void setSamples(std::vector<CursorSample> samples);

    // The crop for a frame at `time` seconds of a video of `videoSize` pixels, in video pixels
    // with the origin at the top left. Advances the smoothing by one step, so call it once per
    // frame in increasing time. The whole frame, and no change, without samples.
    Rect cameraRect(double time, Size videoSize);

    // The camera's state, for tests and diagnostics.
    double smoothedZoom() const { return m_smoothedZoom; }
    std::optional<Point> smoothedPoint() const { return m_smoothedPoint; }

private:
    size_t lowerBound(double time) const;
    Point interpolatedPoint(double time) const;
    double cursorSpeed(double time) const;
    void resetSmoothing();

    std::vector<CursorSample> m_samples;
    std::optional<Point> m_smoothedPoint;
    double m_smoothedZoom = restingZoom;
};

} // namespace vintrel
