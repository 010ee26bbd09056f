/*
 * Tests the overlay's selection rules on a 1000 x 600 point screen, with y counting up from the
 * bottom. Static helpers shape a drag under modifiers, place the size badge and hint, and format
 * the badge text. Scripts of press, drag, release and key calls run against one OverlaySelection.
 * Each call returns an Effect that may confirm, cancel, warp the pointer or pass the key on. Other
 * tests follow the crosshair and hint visibility as the pointer enters, leaves and selects.
 */
#include "Capture/OverlaySelection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vintrel;

namespace {

// Every selection is kept within this size, from (0, 0) to (1000, 600).
const Size screen(1000, 600);
constexpr OverlayModifiers none{};
constexpr OverlayModifiers shift{.shift = true};
constexpr OverlayModifiers alt{.alt = true};
constexpr OverlayModifiers shiftAlt{.shift = true, .alt = true};
constexpr OverlayModifiers control{.control = true};

// Formats an optional rectangle as text, so a failed comparison prints readable values and "none"
// stands for no rectangle.
std::string show(const std::optional<Rect> &r)
{
    if (!r)
        return "none";
    return "(" + std::to_string(r->minX()) + ", " + std::to_string(r->minY()) + ", " +
           std::to_string(r->width()) + ", " + std::to_string(r->height()) + ")";
}

} // namespace

TEST(OverlaySelection, ShapesSquaresCentresAndKeepsToTheScreen)
{
    struct Case {
        const char *name;
        Point anchor;
        Point pointer;
        OverlayModifiers modifiers;
        Rect expected;
    };
    // Worked shapes from anchor (300, 300). Shift with pointer (340, 290) has offsets +40 and -10;
    // the longer side 40 takes -10's sign, giving (300, 260, 40, 40). Alt mirrors (320, 310)
    // around the anchor to 280..320 by 290..310. Alt from (10, 100) to (60, 100) spans -40..60 and
    // is pushed right to 0..100.
    const Case cases[] = {
        {"plain drag down-left", {300, 300}, {200, 250}, none, Rect(200, 250, 100, 50)},
        {"shift squares by the longer side, each side keeping its sign",
         {300, 300},
         {340, 290},
         shift,
         Rect(300, 260, 40, 40)},
        {"alt centres on the anchor", {300, 300}, {320, 310}, alt, Rect(280, 290, 40, 20)},
        {"shift and alt: a square around the anchor",
         {300, 300},
         {310, 330},
         shiftAlt,
         Rect(270, 270, 60, 60)},
        {"alt near the edge is pushed back in and keeps its width",
         {10, 100},
         {60, 100},
         alt,
         Rect(0, 100, 100, 0)},
        {"past the right edge is pushed back onto the screen",
         {900, 100},
         {1200, 150},
         none,
         Rect(700, 100, 300, 50)},
        {"a drag larger than the screen shrinks to it",
         {500, 300},
         {-2000, 2000},
         alt,
         Rect(0, 0, 1000, 600)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // shape is static and needs only the screen size, not an overlay object.
        EXPECT_EQ(OverlaySelection::shape(c.anchor, c.pointer, c.modifiers, screen), c.expected);
    }
}

TEST(OverlaySelection, BadgeGoesBelowThenAboveThenInsideAndStaysOnScreen)
{
    struct Case {
        const char *name;
        Rect selection;
        Rect expected;
    };
    // Traces: the badge is centred, 500 - 48 = 452. Below means 200 - 8 - 22 = 170. When minY is
    // 33, below would give 3, under the 4-point margin, so it goes above at 133 + 8 = 141. A
    // selection from 20 to 580 fits neither side and sits at 20 + 8 = 28. Near the right edge the
    // badge is clamped to 1000 - 4 - 96 = 900.
    const Case cases[] = {
        {"below with an 8-point gap", Rect(400, 200, 200, 100), Rect(452, 170, 96, 22)},
        {"bottom under 34 points from the edge: above", Rect(400, 33, 200, 100),
         Rect(452, 141, 96, 22)},
        {"at 34 points it still fits below", Rect(400, 34, 200, 100), Rect(452, 4, 96, 22)},
        {"near both edges: inside, 8 points above its bottom", Rect(400, 20, 200, 560),
         Rect(452, 28, 96, 22)},
        {"near the left edge: 4 points in", Rect(0, 200, 40, 40), Rect(4, 170, 96, 22)},
        {"near the right edge: 4 points in", Rect(980, 200, 20, 40), Rect(900, 170, 96, 22)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OverlaySelection::badgeFrame(c.selection, screen), c.expected);
    }
    // The hint is centred, (1000 - 470) / 2 = 265, and sits 28 points above the bottom.
    EXPECT_EQ(OverlaySelection::hintFrame(470, screen), Rect(265, 28, 470, 24));
    EXPECT_EQ(OverlaySelection::badgeText(Rect(0, 0, 1440, 900)), QStringLiteral("1440 × 900"));
    // Sides are rounded to the nearest whole point: 199.5 becomes 200 and 100.49 becomes 100.
    EXPECT_EQ(OverlaySelection::badgeText(Rect(0, 0, 199.5, 100.49)), QStringLiteral("200 × 100"));
}

// Scripts of input against one overlay, each with what it ends in.
TEST(OverlaySelection, PointerRulesConfirmOnlySelectionsOfThreeByThree)
{
    using Step = std::function<OverlaySelection::Effect(OverlaySelection &)>;
    // Each helper wraps one overlay call as a Step, so a case lists its input as data and the loop
    // applies it in order.
    const auto press = [](Point p) { return Step([p](auto &s) { return s.leftPressed(p); }); };
    const auto drag = [](Point p, OverlayModifiers m = none) {
        return Step([p, m](auto &s) { return s.dragged(p, m); });
    };
    const auto release = [](Point p, OverlayModifiers m = none) {
        return Step([p, m](auto &s) { return s.leftReleased(p, m); });
    };
    const auto key = [](OverlayKey k, OverlayModifiers m = none) {
        return Step([k, m](auto &s) { return s.keyPressed(k, m); });
    };
    struct Case {
        const char *name;
        std::vector<Step> steps;
        std::optional<Rect> confirmed; // by the last step
        std::optional<Rect> selection; // after the last step
    };
    // Keyboard traces: select-all gives (0, 0, 1000, 600). Each Shift+Down takes a point from the
    // height with minY kept, and Alt+Up then moves the selection up by ten, giving (0, 10, 1000,
    // 580). The move case drags a 100 x 50 selection far left, and it stops at x 0.
    const Case cases[] = {
        {"a click without movement confirms nothing and clears",
         {press({100, 100}), release({100, 100})},
         std::nullopt,
         std::nullopt},
        {"2 x 10 is too thin",
         {press({100, 100}), drag({102, 110}), release({102, 110})},
         std::nullopt,
         std::nullopt},
        {"3 x 3 confirms",
         {press({100, 100}), drag({103, 103}), release({103, 103})},
         Rect(100, 100, 3, 3),
         Rect(100, 100, 3, 3)},
        {"Shift at the release squares the result",
         {press({100, 100}), drag({150, 120}), release({150, 120}, shift)},
         Rect(100, 100, 50, 50),
         Rect(100, 100, 50, 50)},
        {"Return on a thin selection does nothing",
         {press({100, 100}), drag({102, 110}), key(OverlayKey::enter)},
         std::nullopt,
         Rect(100, 100, 2, 10)},
        {"Shift with an arrow resizes from the origin corner",
         {key(OverlayKey::a, control), key(OverlayKey::left, shift)},
         std::nullopt,
         Rect(0, 0, 999, 600)},
        {"a plain click inside a selection confirms it at once",
         {key(OverlayKey::a, control), press({500, 300}), release({500, 300})},
         Rect(0, 0, 1000, 600),
         Rect(0, 0, 1000, 600)},
        {"moving a selection keeps it on the screen",
         {press({10, 10}), drag({110, 60}), release({110, 60}), press({50, 30}), drag({-500, 30})},
         std::nullopt,
         Rect(0, 10, 100, 50)},
        {"the keyboard alone: select all, lower the top, lift by ten, confirm",
         [&] {
             // Builds the step list in a lambda so the twenty repeated Shift+Down presses need not
             // be written out.
             std::vector<Step> steps{key(OverlayKey::a, control)};
             for (int i = 0; i < 20; ++i)
                 steps.push_back(key(OverlayKey::down, shift));
             steps.push_back(key(OverlayKey::up, alt));
             steps.push_back(key(OverlayKey::enter));
             return steps;
         }(),
         Rect(0, 10, 1000, 580), Rect(0, 10, 1000, 580)},
        {"Shift with an arrow never makes a side smaller than a point",
         {press({100, 100}), drag({104, 104}), key(OverlayKey::left, shift),
          key(OverlayKey::left, shift), key(OverlayKey::left, shift), key(OverlayKey::left, shift),
          key(OverlayKey::left, shift)},
         std::nullopt,
         Rect(100, 100, 1, 4)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OverlaySelection selection(screen);
        OverlaySelection::Effect last;
        // Only the Effect of the last step is kept; earlier effects are overwritten.
        for (const Step &step : c.steps)
            last = step(selection);
        EXPECT_EQ(show(last.confirm), show(c.confirmed));
        EXPECT_EQ(show(selection.selection()), show(c.selection));
        // None of these scripts may end in a cancel.
        EXPECT_FALSE(last.cancel);
    }
}

TEST(OverlaySelection, CrosshairAndHintShowOnlyWithoutASelection)
{
    OverlaySelection selection(screen);
    EXPECT_TRUE(selection.crosshairShown());
    // The cursor starts at (0, 0), so the crosshair lines run along the bottom and left edges
    // until the pointer moves.
    EXPECT_EQ(selection.cursor(), Point(0, 0)); // along the bottom and left edges at first
    EXPECT_TRUE(selection.pointerEntered({40, 50}).hoverBegan);
    selection.pointerLeft();
    EXPECT_FALSE(selection.crosshairShown());
    selection.pointerMoved({41, 50});
    EXPECT_TRUE(selection.crosshairShown());

    // A press also reports hoverBegan, like entering.
    EXPECT_TRUE(selection.leftPressed({41, 50}).hoverBegan);
    // An empty selection hides the hint but not yet the crosshair.
    EXPECT_FALSE(selection.hintShown());
    EXPECT_TRUE(selection.crosshairShown());
    selection.dragged({141, 150}, none);
    EXPECT_FALSE(selection.crosshairShown());
    EXPECT_TRUE(selection.hasArea());
    // Returns whether there was a selection to clear, so a second call reports false.
    EXPECT_TRUE(selection.clearSelection());
    EXPECT_FALSE(selection.clearSelection());
    EXPECT_TRUE(selection.hintShown());
    EXPECT_TRUE(selection.crosshairShown());
    EXPECT_FALSE(selection.drag());
}

TEST(OverlaySelection, ArrowsMoveTheCrosshairAndTheRealPointerWithoutASelection)
{
    OverlaySelection selection(screen);
    selection.pointerMoved({985, 300});
    auto effect = selection.keyPressed(OverlayKey::right, alt);
    // Alt moves the pointer ten points: 985 becomes 995, and the next press stops at the screen
    // width, 1000.
    EXPECT_EQ(effect.warpTo, std::optional<Point>(Point(995, 300)));
    effect = selection.keyPressed(OverlayKey::right, alt);
    EXPECT_EQ(effect.warpTo, std::optional<Point>(Point(1000, 300)));
    effect = selection.keyPressed(OverlayKey::down, none);
    // A plain arrow moves one point, and Down lowers y because y counts up.
    EXPECT_EQ(effect.warpTo, std::optional<Point>(Point(1000, 299)));
    EXPECT_FALSE(selection.selection());
}

TEST(OverlaySelection, KeysCancelConfirmOrPassOn)
{
    OverlaySelection selection(screen);
    EXPECT_TRUE(selection.keyPressed(OverlayKey::escape, none).cancel);
    EXPECT_TRUE(selection.rightPressed().cancel);
    EXPECT_FALSE(selection.keyPressed(OverlayKey::enter, none).confirm);
    // A without Ctrl goes no further; any other key is not the overlay's.
    const auto plainA = selection.keyPressed(OverlayKey::a, none);
    // A plain A is neither passed on nor a select-all.
    EXPECT_FALSE(plainA.passedOn);
    EXPECT_FALSE(selection.selection());
    EXPECT_TRUE(selection.keyPressed(OverlayKey::other, none).passedOn);
    // Ctrl+A selects the whole screen, which Return then confirms.
    selection.keyPressed(OverlayKey::a, control);
    EXPECT_EQ(selection.keyPressed(OverlayKey::enter, none).confirm,
              std::optional<Rect>(Rect(0, 0, 1000, 600)));
}
