/*
 * Table tests for the pure sizing functions the editor window uses. contentSize turns an optional
 * capture size, a frame style and the preview flag into the window's content size. frame turns a
 * placement, made of a content size, decorations, an area, a current frame and a policy, into the
 * frame rectangle on screen. No window is made; each case is one call checked against one expected
 * value.
 */
#include "Editor/EditorWindowSizing.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace vintrel::testing {
namespace {

using namespace editorWindowSizing;

// A colour fill with the given padding and shadow blur, used as the frame a case previews.
FrameStyle solidFrame(double padding, double shadowBlur)
{
    FrameStyle style;
    style.fill = FrameFillKind::color;
    style.padding = padding;
    style.shadowBlur = shadowBlur;
    return style;
}

TEST(EditorWindowSizing, ContentFitsTheCaptureTheBarsAndThePreviewedFrame)
{
    struct Case {
        const char *name;
        std::optional<Size> image;
        FrameStyle style;
        bool previewing;
        QSize content;
    };
    // Without preview, the content is the capture plus 16 × 128 of bars, at least 900 × 560. With
    // preview, the rows add twice the gutter plus the shadow, which takes at least 8: 1016 + 96 +
    // 20 = 1132, 1016 + 96 + 8 = 1120, and with no fill 1016 + 64 + 8 = 1088.
    const Case cases[] = {
        {"capture and bars", Size(1000, 600), solidFrame(48, 20), false, {1016, 728}},
        {"the minimum wins both ways", Size(600, 300), solidFrame(48, 20), false, {900, 560}},
        {"gutter 48 and shadow 20", Size(1000, 600), solidFrame(48, 20), true, {1132, 844}},
        {"a faint shadow still takes 8", Size(1000, 600), solidFrame(48, 3), true, {1120, 832}},
        {"no fill: a gutter of 32",
         Size(1000, 600),
         [] {
             FrameStyle style = solidFrame(10, 0);
             style.fill = FrameFillKind::none;
             return style;
         }(),
         true,
         {1088, 800}},
        {"fractional points round up", Size(1000.2, 600.5), solidFrame(48, 20), false, {1017, 729}},
        {"no capture: 1280 × 800", std::nullopt, solidFrame(48, 20), false, {1296, 928}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contentSize(c.image, c.style, c.previewing), c.content);
    }
}

TEST(EditorWindowSizing, TheFrameIsScaledPlacedHeldInsideAndCapped)
{
    // A 1920 × 1080 area whose limits, 56 points less each way, are 1864 × 1024.
    const QRect fullHD(0, 0, 1920, 1080);
    // A 24-point title bar with 1-point edges on the other three sides.
    const QMargins decorations(1, 24, 1, 1);
    struct Case {
        const char *name;
        Placement placement;
        QRect frame;
    };
    // Exact frames are centred with halves rounded down: 1018 × 737 lands at ((1920 − 1018)/2,
    // (1080 − 737)/2) = (451, 171). In the tiny area the content is scaled by min(640/900,
    // 420/580) to 640 × 398, which is 418 with its title bar. growOnly splits growth evenly: 800 ×
    // 500 at (400, 200) gains 216 × 212 and lands at (292, 94). From (1100, 600) the same size
    // would pass the edges, so it moves to (1920 − 1016, 1080 − 712) = (904, 368).
    const Case cases[] = {
        {"exact: centred on the area",
         {{1016, 712}, {}, fullHD, {}, SizePolicy::exact},
         {452, 184, 1016, 712}},
        {"exact: the decorations are added",
         {{1016, 712}, decorations, fullHD, {}, SizePolicy::exact},
         {451, 171, 1018, 737}},
        {"exact: on a second screen's area",
         {{1016, 712}, {}, QRect(1920, 30, 1440, 870), {}, SizePolicy::exact},
         {2132, 109, 1016, 712}},
        // 1440 × 875: the limits are 1384 × 819. The content is scaled by
        // min(1384/1018, 819/1036) and the frame, still over 819 with its title bar, is cut.
        {"scaled by its content, then capped",
         {{1016, 1012}, decorations, QRect(0, 0, 1440, 875), {}, SizePolicy::exact},
         {318, 25, 804, 819}},
        // 600 × 400: the limits, 640 × 420, are larger than the area; the left and top edges
        // stay on it and the frame runs over the right and bottom.
        {"a tiny area keeps the left and top edges",
         {{900, 560}, {0, 20, 0, 0}, QRect(100, 50, 600, 400), {}, SizePolicy::exact},
         {100, 50, 640, 418}},
        {"growOnly: a larger window keeps its size and place",
         {{1016, 712}, {}, fullHD, QRect(100, 100, 1200, 900), SizePolicy::growOnly},
         {100, 100, 1200, 900}},
        {"growOnly: a smaller one grows equally on both sides",
         {{1016, 712}, {}, fullHD, QRect(400, 200, 800, 500), SizePolicy::growOnly},
         {292, 94, 1016, 712}},
        {"growOnly: growth past an edge is pushed back inside",
         {{1016, 712}, {}, fullHD, QRect(1100, 600, 800, 400), SizePolicy::growOnly},
         {904, 368, 1016, 712}},
        // 1280 × 800, a full-screen capture: the content scaled by 744/953 still makes a frame
        // of 749 with its title bar, over the limit of 744 that the window already has.
        {"growOnly: a window at the limits keeps its place though its frame runs over them",
         {{1296, 928},
          decorations,
          QRect(0, 0, 1280, 800),
          QRect(133, 25, 1013, 744),
          SizePolicy::growOnly},
         {133, 25, 1013, 744}},
        {"growOnly: a window beyond the limits is cut to them",
         {{1016, 712}, {}, fullHD, QRect(0, 0, 1910, 1075), SizePolicy::growOnly},
         {0, 0, 1864, 1024}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame(c.placement), c.frame);
    }
}

} // namespace
} // namespace vintrel::testing
