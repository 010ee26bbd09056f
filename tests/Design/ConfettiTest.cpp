/*
 * Tests the confetti pieces end to end. A ConfettiField with two emitters gives birth only for a
 * short window, after which its pieces drift down and the field finishes. A cell table is checked
 * for a given scale. A view on a manual clock bursts once when it is first laid out larger than 8
 * by 8. ConfettiBurst builds one overlay per screen only when its predicate says a compositor
 * exists, and stale generation numbers must not fade or remove a newer burst.
 */
#include "Design/Confetti/ConfettiBurst.h"
#include "Design/Confetti/ConfettiEmitterView.h"
#include "Design/Confetti/ConfettiField.h"
#include "Design/Confetti/ConfettiScreenOverlay.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace vintrel;

TEST(Confetti, EmittersGiveBirthForAShortWhileThenPiecesFallAndFade)
{
    ConfettiField field(42);
    field.addEmitter(QPointF(500, 400), 1.15);
    field.addEmitter(QPointF(500, 24), 0.7);
    field.advance(0.5);
    EXPECT_TRUE(field.isEmitting());
    const size_t early = field.particles().size();
    // About 0.5 s of (6 x 66.7 + 6 x 40.6) births a second.
    EXPECT_NEAR(double(early), 0.5 * 6 * (66.7 + 40.6), 30);
    // After 0.6 s in all, the emitters have stopped, so the count taken here is the total ever
    // born.
    field.advance(0.1);
    EXPECT_FALSE(field.isEmitting());
    const size_t born = field.particles().size();
    field.advance(0.5);
    EXPECT_LE(field.particles().size(), born); // no births after 0.55 s
    double meanVelocityY = 0;
    for (const auto &particle : field.particles())
        meanVelocityY += particle.velocity.y();
    // Qt's y axis points down, so a mean vertical velocity above 100 shows that the pieces are
    // falling.
    EXPECT_GT(meanVelocityY / double(field.particles().size()), 100); // gravity pulls down
    // That is 5.6 s in all, enough for every piece to fade out and the field to report finished.
    field.advance(4.5);
    EXPECT_TRUE(field.isFinished());
}

TEST(Confetti, CellsFollowTheirTable)
{
    const auto cells = ConfettiField::cells(1.15);
    ASSERT_EQ(cells.size(), 12u);
    // At scale 1.15 these two rates add up to 66.7, the per-pair figure that the emission test
    // multiplies by six.
    EXPECT_NEAR(cells[0].birthRate, 41.4, 1e-9);
    EXPECT_NEAR(cells[1].birthRate, 25.3, 1e-9);
    EXPECT_EQ(cells[0].size, QSizeF(11, 6));
    EXPECT_TRUE(cells[0].rounded);
    EXPECT_EQ(cells[1].size, QSizeF(7, 7));
    EXPECT_NEAR(cells[1].color.alphaF(), 0.92, 0.01);
    EXPECT_EQ(cells[11].color.rgb(), QColor(Qt::white).rgb());
}

TEST(Confetti, ViewBurstsOnceWhenLargerThanEightPoints)
{
    // With a manual clock, time moves only through advance(), so the particle counts below depend
    // on the calls made here and not on wall time.
    ConfettiEmitterView view(ConfettiEmitterView::Clock::manual, 3);
    view.resize(8, 8);
    view.show();
    EXPECT_FALSE(view.didBurst());
    // A resize past 8 by 8 starts the burst at once, before any time has passed.
    view.resize(300, 200);
    EXPECT_TRUE(view.didBurst());
    view.advance(0.1);
    const size_t count = view.field().particles().size();
    EXPECT_GT(count, 0u);
    view.resize(600, 400); // a later layout starts nothing new
    view.advance(0.0001);
    // The slack of one piece allows a single birth from the existing emitters in 0.0001 s; a
    // second burst would add many more.
    EXPECT_LE(view.field().particles().size(), count + 1);
}

TEST(Confetti, NothingShowsWithoutACompositor)
{
    // A predicate that returns false means there is no compositor, so burst() builds no overlays
    // at all.
    ConfettiBurst burst([] { return false; });
    burst.burst();
    EXPECT_TRUE(burst.overlays().empty());
}

// The first burst's scheduled fade and removal must leave a later burst alone.
TEST(Confetti, LaterBurstIsNotCutShortByEarlierTimers)
{
    // When a compositor is present, each screen gets an overlay that matches its geometry and lets
    // mouse events pass through.
    ConfettiBurst burst([] { return true; });
    burst.burst();
    const quint64 first = burst.generation();
    const size_t screens = QGuiApplication::screens().size();
    ASSERT_EQ(burst.overlays().size(), screens);
    EXPECT_EQ(burst.overlays().front()->geometry(), QGuiApplication::screens().front()->geometry());
    EXPECT_TRUE(burst.overlays().front()->testAttribute(Qt::WA_TransparentForMouseEvents));

    burst.burst();
    const quint64 second = burst.generation();
    EXPECT_NE(first, second);
    const ConfettiScreenOverlay *current = burst.overlays().front().get();
    // Both calls carry the first generation, so the current overlays must stay the same objects,
    // visible and fully opaque.
    burst.fadeOut(first);
    burst.takeDown(first);
    ASSERT_EQ(burst.overlays().size(), screens);
    EXPECT_EQ(burst.overlays().front().get(), current);
    EXPECT_TRUE(current->isVisible());
    EXPECT_DOUBLE_EQ(current->windowOpacity(), 1.0);

    burst.takeDown(second);
    EXPECT_TRUE(burst.overlays().empty());
}
