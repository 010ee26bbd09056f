/*
 * Checks the auto-zoom camera: each cameraRect(time, size) call moves a smoothed zoom and a
 * smoothed centre one step toward targets picked from cursor speed and the nearest sample, then
 * returns the video rectangle at that zoom, pushed back inside the frame. State carries over
 * between calls, so expected numbers are traced step by step from restingZoom (1.4) and the first
 * sample; setSamples resets both. Zoom moves 0.08 of its gap, toward 1.12 above 900 px/s, 1.35
 * between 48 and 900 inclusive, and 1.55 below 48. The centre stays put closer than 10 px,
 * otherwise moves 0.16 of the gap, or 0.28 above 400 px/s.
 */
#include "Recording/AutoZoomEngine.h"

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

const Size kVideo(1000, 500);

// Samples at 60 Hz on one point, so speed is zero and the engine zooms in.
std::vector<CursorSample> resting(Point at, int count = 20)
{
    std::vector<CursorSample> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back({i / 60.0, at});
    return samples;
}

void expectRect(const Rect &actual, const Rect &expected, double tolerance = 0.01)
{
    EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
    EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

} // namespace

TEST(AutoZoomEngine, WithoutSamplesShowsTheWholeFrameAndKeepsItsZoom)
{
    AutoZoomEngine engine;
    // Without samples the whole frame comes back exactly, hence the zero tolerance.
    expectRect(engine.cameraRect(3.0, kVideo), Rect(0, 0, 1000, 500), 0);
    EXPECT_EQ(engine.smoothedZoom(), AutoZoomEngine::restingZoom);
    EXPECT_FALSE(engine.smoothedPoint());
}

TEST(AutoZoomEngine, FastCursorPullsBackAndFollowsByTheFastShare)
{
    AutoZoomEngine engine({{0.0, {500, 250}}, {0.1, {600, 250}}, {0.2, {700, 250}}});
    // 100 px per 0.1 s is 1000 px/s: zoom 1.4+(1.12−1.4)·0.08=1.3776, width 1000/1.3776=725.90,
    // centre 500+0.28·200=556, so minX=556−362.95=193.05.
    expectRect(engine.cameraRect(0.2, kVideo), Rect(193.05, 68.52, 725.90, 362.95));
    EXPECT_NEAR(engine.smoothedZoom(), 1.3776, 1e-9);
    EXPECT_NEAR(engine.smoothedPoint()->x, 556, 1e-9);
    // The same time again continues from the first step: zoom 1.3776−0.2576·0.08=1.356992, centre
    // 556+0.28·144=596.32.
    expectRect(engine.cameraRect(0.2, kVideo), Rect(227.86, 65.77, 736.92, 368.46));
    EXPECT_NEAR(engine.smoothedZoom(), 1.356992, 1e-9);
    EXPECT_NEAR(engine.smoothedPoint()->x, 596.32, 1e-9);
}

TEST(AutoZoomEngine, RestingCursorZoomsInByEightPercentOfTheGap)
{
    AutoZoomEngine engine(resting({500, 250}));
    engine.cameraRect(0.1, kVideo);
    // 1.4+0.15·0.08=1.412, then 1.412+0.138·0.08=1.42304.
    EXPECT_NEAR(engine.smoothedZoom(), 1.412, 1e-12);
    engine.cameraRect(0.1, kVideo);
    EXPECT_NEAR(engine.smoothedZoom(), 1.42304, 1e-12);
}

TEST(AutoZoomEngine, CentreStaysInsideTheDeadZoneAndMovesAtItsEdge)
{
    // The first sample fixes the centre; a lone later sample is at rest (speed 0).
    struct Case {
        double distance;
        double expectedMove;
    };
    // At 9.9 px the centre stays; at exactly 10 px it moves the whole distance times 0.16, not
    // just the part past the edge.
    for (const Case &c : {Case{9.9, 0.0}, Case{10.0, 1.6}}) {
        SCOPED_TRACE(c.distance);
        AutoZoomEngine engine({{0.0, {500, 250}}, {5.0, {500 + c.distance, 250}}});
        engine.cameraRect(5.0, kVideo);
        EXPECT_NEAR(engine.smoothedPoint()->x, 500 + c.expectedMove, 1e-9);
    }
}

TEST(AutoZoomEngine, FastMoveAtTheDeadZoneEdgeUsesTheFastShare)
{
    // Two samples 0.01 s and 10 pixels apart: 1000 px/s, above the 400 px/s threshold.
    AutoZoomEngine engine({{0.0, {500, 250}}, {0.01, {510, 250}}});
    engine.cameraRect(0.01, kVideo);
    // 500+0.28·10=502.8, the fast share instead of the 1.6 seen at rest.
    EXPECT_NEAR(engine.smoothedPoint()->x, 502.8, 1e-9);
}

TEST(AutoZoomEngine, SpeedCountsTheFirstAndLastSampleOfTheWindowWithAShortestSpan)
{
    struct Case {
        const char *name;
        std::vector<CursorSample> samples;
        double time;
        double expectedZoom; // after one call from 1.4
    };
    // One step from 1.4 toward each target: 1.3776, 1.396 and 1.412.
    const double toOut = 1.4 + (1.12 - 1.4) * 0.08;
    const double toMid = 1.4 + (1.35 - 1.4) * 0.08;
    const double toIn = 1.4 + (1.55 - 1.4) * 0.08;
    const Case cases[] = {
        // 1 px in 0.0005 s counts as 1 px in 0.001 s: 1000 px/s, pulled back.
        {"shortest span", {{1.0, {100, 100}}, {1.0005, {101, 100}}}, 1.0, toOut},
        // One sample in the window: speed 0, zoom in.
        {"one sample", {{0.0, {100, 100}}, {1.0, {400, 100}}}, 1.0, toIn},
        // 900 px/s exactly is between the thresholds (times and distances exact in binary).
        {"exactly 900", {{1.0, {0, 0}}, {1.125, {112.5, 0}}}, 1.06, toMid},
        // 48 px/s exactly is between the thresholds too.
        {"exactly 48", {{1.0, {0, 0}}, {1.125, {6, 0}}}, 1.06, toMid},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AutoZoomEngine engine(c.samples);
        engine.cameraRect(c.time, kVideo);
        EXPECT_NEAR(engine.smoothedZoom(), c.expectedZoom, 1e-12);
    }
}

TEST(AutoZoomEngine, NearestSampleIsTakenWholeAndTheLaterWinsATie)
{
    // Far apart in time, so the speed is 0 and the centre moves by 0.16 of the gap.
    const std::vector<CursorSample> samples = {{1.0, {100, 100}}, {3.0, {300, 100}}};
    struct Case {
        double time;
        double seenX;
    };
    // At 1.9 the sample at 1.0 is nearer; at 2.0 both are one second away and the later one is
    // used.
    for (const Case &c : {Case{0.0, 100}, Case{1.9, 100}, Case{2.0, 300}, Case{9.0, 300}}) {
        SCOPED_TRACE(c.time);
        AutoZoomEngine engine(samples);
        engine.cameraRect(c.time, kVideo);
        EXPECT_NEAR(engine.smoothedPoint()->x, 100 + (c.seenX - 100) * 0.16, 1e-9);
    }
}

TEST(AutoZoomEngine, CameraIsPushedBackInsideTheFrame)
{
    AutoZoomEngine corner(resting({0, 0}));
    // A resting corner cursor keeps the centre at the origin, so the rectangle is shifted to start
    // at zero.
    const Rect topLeft = corner.cameraRect(0.1, kVideo);
    EXPECT_EQ(topLeft.minX(), 0);
    EXPECT_EQ(topLeft.minY(), 0);
    // The centre starts far outside the 1000×500 frame; clamping puts the rectangle's far edges on
    // the frame's.
    AutoZoomEngine beyond(resting({5000, 5000}));
    const Rect bottomRight = beyond.cameraRect(0.1, kVideo);
    EXPECT_NEAR(bottomRight.maxX(), 1000, 1e-9);
    EXPECT_NEAR(bottomRight.maxY(), 500, 1e-9);
}

TEST(AutoZoomEngine, AssigningSamplesResetsTheCameraAndASecondRunContinuesFromTheFirst)
{
    const auto samples = resting({300, 200});
    AutoZoomEngine engine(samples);
    for (int i = 0; i < 10; ++i)
        engine.cameraRect(i / 30.0, kVideo);
    const double afterFirstRun = engine.smoothedZoom();
    EXPECT_GT(afterFirstRun, 1.45);
    // Nothing resets between two exports: the next call starts from there.
    engine.cameraRect(0.0, kVideo);
    EXPECT_GT(engine.smoothedZoom(), afterFirstRun);
    engine.setSamples(samples);
    EXPECT_EQ(engine.smoothedZoom(), AutoZoomEngine::restingZoom);
    EXPECT_EQ(*engine.smoothedPoint(), Point(300, 200));
}
