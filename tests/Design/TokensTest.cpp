/*
 * Checks the design tokens: fixed metrics and colours, text tints and accent fills chosen by
 * contrast ratio, the palette for each scheme, and the motion curves with their reduce-motion
 * variants. It also checks the continuous-corner path shape and DesktopAppearance, which is fed
 * portal settings through an injected reader function. The last test installs an
 * ApplicationPalette while a dark scheme is stated, changes what the reader returns, and refreshes
 * the shared appearance. It then expects the desktop's own palette to come back once the program's
 * palette goes out of scope.
 */
#include "Design/Surfaces/ContinuousCorners.h"
#include "Design/Tokens/ApplicationPalette.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesktopAppearance.h"
#include "Design/Tokens/PeltoGlassMetrics.h"
#include "Design/Tokens/PeltoGlassPalette.h"
#include "Design/Tokens/PeltoMotion.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "support/ScopedShared.h"

#include <QGuiApplication>
#include <QPalette>
#include <QToolTip>

#include <gtest/gtest.h>

#include <map>

using namespace vintrel;

TEST(DesignTokens, MetricsAndSuccessGreen)
{
    EXPECT_EQ(PeltoGlassMetrics::cardRadius, 18);
    EXPECT_EQ(PeltoGlassMetrics::insetRadius, 12);
    EXPECT_EQ(PeltoGlassMetrics::buttonHeight, 34);
    EXPECT_EQ(PeltoGlassMetrics::iconWell, 42);
    // The success green's channels near 0.12, 0.58 and 0.34 come to roughly 31, 148 and 87 on the
    // 8-bit scale.
    const QColor green = PeltoSuccessGreen::base();
    EXPECT_NEAR(green.redF(), 0.12, 1e-3);
    EXPECT_NEAR(green.greenF(), 0.58, 1e-3);
    EXPECT_NEAR(green.blueF(), 0.34, 1e-3);
}

// Tints as text: each keeps its hue and moves its lightness no further than 4.5:1 on the
// scheme's text surface takes; one that reads already stays as it is.
TEST(DesignTokens, TintsAsTextReadKeepingTheirHue)
{
    // The tints mix accents, the success green, a near-black and a near-white, and each one is run
    // against both schemes' text surfaces.
    const QColor tints[] = {QColor(0, 122, 255),       QColor(48, 140, 198), QColor(255, 59, 48),
                            PeltoSuccessGreen::base(), QColor(255, 149, 0),  QColor(53, 132, 228),
                            QColor(20, 20, 24),        QColor(235, 235, 240)};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QColor surface = DesignColors::textSurface(scheme);
        for (const QColor &tint : tints) {
            SCOPED_TRACE(tint.name().toStdString() +
                         (scheme == ColorScheme::dark ? " dark" : " light"));
            const QColor text = DesignColors::textTint(tint, scheme);
            EXPECT_GE(DesignColors::contrast(text, surface), 4.5) << text.name().toStdString();
            // A tint that already reaches 4.5:1 must come back exactly equal, not merely close.
            if (DesignColors::contrast(tint, surface) >= 4.5) {
                EXPECT_EQ(text, tint);
                continue;
            }
            EXPECT_NEAR(text.hslHueF(), tint.hslHueF(), 0.02);
            EXPECT_NEAR(text.hslSaturationF(), tint.hslSaturationF(), 0.06);
            // A little less of the move would not do.
            const float back = text.lightnessF() < tint.lightnessF() ? 0.02f : -0.02f;
            const QColor less =
                QColor::fromHslF(text.hslHueF(), text.hslSaturationF(), text.lightnessF() + back);
            EXPECT_LT(DesignColors::contrast(less, surface), 4.5) << less.name().toStdString();
        }
    }
    // White on black gives 21:1, the top of the WCAG contrast scale, which runs from 1 to 21.
    EXPECT_NEAR(DesignColors::contrast(Qt::white, Qt::black), 21, 1e-9);
    // Named scheme colours are their base colours passed through textTint, so they read as text in
    // the same way.
    EXPECT_EQ(PeltoSuccessGreen::color(ColorScheme::dark),
              DesignColors::textTint(PeltoSuccessGreen::base(), ColorScheme::dark));
    EXPECT_EQ(DesignColors::red(ColorScheme::light),
              DesignColors::textTint(QColor(255, 59, 48), ColorScheme::light));
}

// White text on an accent's fill reads at both ends of the fill, where it lets a sixth of a
// white window through; a fill dark enough already is the accent itself.
TEST(DesignTokens, AccentFillsCarryWhiteText)
{
    const QColor white(255, 255, 255);
    for (const QColor &accent : {QColor(0, 122, 255), QColor(48, 140, 198), QColor(61, 174, 233),
                                 QColor(233, 84, 32), QColor(10, 60, 120)}) {
        SCOPED_TRACE(accent.name().toStdString());
        const QColor fill = DesignColors::accentFill(accent);
        EXPECT_GE(DesignColors::contrast(white, fill), 4.5);
        // Drawing the fill at 0.84 opacity over white lets 16% of the white through. The text must
        // still reach 4.5:1 on that blend.
        EXPECT_GE(DesignColors::contrast(
                      white, DesignColors::over(DesignColors::withOpacity(fill, 0.84), white)),
                  4.5);
        EXPECT_NEAR(fill.hslHueF(), accent.hslHueF(), 0.02);
    }
    // This accent is dark enough to carry white text already, so accentFill returns it unchanged.
    EXPECT_EQ(DesignColors::accentFill(QColor(10, 60, 120)), QColor(10, 60, 120));
}

TEST(DesignTokens, PaletteFollowsScheme)
{
    // In the light scheme the ambient gradient's top has full blue, and its bottom has green 0.935
    // and blue 0.975.
    const QColor lightTop = PeltoGlassPalette::ambientTop(ColorScheme::light);
    EXPECT_FLOAT_EQ(lightTop.blueF(), 1.0f);
    const QColor lightBottom = PeltoGlassPalette::ambientBottom(ColorScheme::light);
    EXPECT_NEAR(lightBottom.greenF(), 0.935, 1e-4);
    EXPECT_NEAR(lightBottom.blueF(), 0.975, 1e-4);
    // Both glow colours use 0.22 alpha, so they tint the backdrop rather than cover it.
    EXPECT_NEAR(PeltoGlassPalette::glowA(ColorScheme::dark).alphaF(), 0.22, 1e-3);
    EXPECT_NEAR(PeltoGlassPalette::glowB(ColorScheme::light).alphaF(), 0.22, 1e-3);
    EXPECT_NEAR(PeltoGlassPalette::ambientTop(ColorScheme::dark).redF(), 0.11, 1e-3);
    EXPECT_FLOAT_EQ(PeltoGlassPalette::ambientTop(ColorScheme::dark).alphaF(), 1.0f);
}

TEST(DesignMotion, ReduceMotionVariants)
{
    // Calling selection(false) equals the default selection(): a spring with a response of 0.28
    // and a damping fraction of 0.86.
    EXPECT_EQ(PeltoMotion::selection(false), PeltoMotion::selection());
    EXPECT_EQ(PeltoMotion::selection().kind(), PeltoAnimation::Kind::spring);
    EXPECT_DOUBLE_EQ(PeltoMotion::selection().response(), 0.28);
    EXPECT_DOUBLE_EQ(PeltoMotion::selection().dampingFraction(), 0.86);
    // With reduce motion on, the spring becomes an ease-out that lasts as long as the press
    // animation.
    const PeltoAnimation reduced = PeltoMotion::selection(true);
    EXPECT_EQ(reduced.kind(), PeltoAnimation::Kind::easeOut);
    EXPECT_DOUBLE_EQ(reduced.duration(), PeltoMotion::press().duration());
    // Reduce motion shortens insert from 0.16 s to 0.1 s.
    EXPECT_DOUBLE_EQ(PeltoMotion::insert(true).duration(), 0.1);
    EXPECT_DOUBLE_EQ(PeltoMotion::insert(false).duration(), 0.16);
    // press() returns a reference to the same object on every call.
    EXPECT_EQ(&PeltoMotion::press(), &PeltoMotion::press());
}

TEST(DesignMotion, EaseOutStartsFastAndEndsAtOne)
{
    // easeOut(0.2) lasts 0.2 s, which durationMs reports as 200.
    const PeltoAnimation curve = PeltoAnimation::easeOut(0.2);
    EXPECT_DOUBLE_EQ(curve.valueAt(0), 0);
    EXPECT_NEAR(curve.valueAt(1), 1, 1e-9);
    // Being past 0.6 at half the time shows the curve starts fast; the loop below checks it never
    // goes backward over 20 steps.
    EXPECT_GT(curve.valueAt(0.5), 0.6);
    double previous = 0;
    for (int i = 1; i <= 20; ++i) {
        const double value = curve.valueAt(i / 20.0);
        EXPECT_GE(value, previous);
        previous = value;
    }
    EXPECT_EQ(curve.durationMs(), 200);
}

// The Qt easing curve must follow the spring's own motion, overshoot included.
TEST(DesignMotion, SpringEasingCurveTracksTheSpring)
{
    struct Case {
        double response, damping;
        bool overshoots;
    };
    // A damping fraction of 0.62 is soft enough to overshoot past 1.05. Fractions of 0.86 and 1.0
    // must stay under 1.01.
    for (const Case c : {Case{0.28, 0.86, false}, Case{0.42, 0.62, true}, Case{0.3, 1.0, false}}) {
        const PeltoAnimation spring = PeltoAnimation::spring(c.response, c.damping);
        const QEasingCurve curve = spring.easingCurve();
        double peak = 0;
        for (int i = 0; i <= 100; ++i) {
            const double p = i / 100.0;
            // The Qt curve is sampled at 101 evenly spaced points, and each must lie within 0.01
            // of the spring's own value.
            EXPECT_NEAR(curve.valueForProgress(p), spring.valueAt(p), 0.01)
                << c.response << "/" << c.damping << " at " << p;
            peak = std::max(peak, spring.valueAt(p));
        }
        EXPECT_DOUBLE_EQ(spring.valueAt(0), 0);
        EXPECT_DOUBLE_EQ(spring.valueAt(1), 1);
        EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
        if (c.overshoots)
            EXPECT_GT(peak, 1.05);
        else
            EXPECT_LT(peak, 1.01);
    }
    // A softer spring takes longer to settle.
    EXPECT_GT(PeltoAnimation::spring(0.42, 0.62).duration(),
              PeltoAnimation::spring(0.28, 0.86).duration());
    // The default selection spring settles in under 0.6 s.
    EXPECT_LT(PeltoAnimation::spring(0.28, 0.86).duration(), 0.6);
}

TEST(ContinuousCorners, ShapeStaysInsideAndEasesIntoEdges)
{
    const QRectF rect(0, 0, 200, 100);
    // The path is a 200 by 100 rectangle with a corner radius of 18.
    const QPainterPath shape = continuousCorners::roundedRect(rect, 18);
    EXPECT_NEAR(shape.boundingRect().left(), 0, 1e-6);
    EXPECT_NEAR(shape.boundingRect().right(), 200, 1e-6);
    EXPECT_NEAR(shape.boundingRect().bottom(), 100, 1e-6);
    // The point (1, 1) lies in the cut-away corner, outside the shape.
    EXPECT_FALSE(shape.contains(QPointF(1, 1)));
    EXPECT_TRUE(shape.contains(QPointF(100, 50)));
    // A continuous corner leaves the edge earlier than a circular one of the same radius.
    QPainterPath circular;
    circular.addRoundedRect(rect, 18, 18);
    // A circular corner of radius 18 has joined the top edge by x = 18, so the point (19, 0.08)
    // lies inside it. The continuous corner is still curving there, and that point falls outside
    // it.
    EXPECT_TRUE(circular.contains(QPointF(19, 0.08)));
    EXPECT_FALSE(shape.contains(QPointF(19, 0.08)));
    // Radius 0 is the plain rectangle; a radius past half the side is a capsule.
    EXPECT_TRUE(continuousCorners::roundedRect(rect, 0).contains(QPointF(0.5, 0.5)));
    // A radius of 40 exceeds half the height of 34, so the ends become full half-circles. (1, 17)
    // sits inside at mid-height, and (2, 2) lies outside in the rounded end.
    const QPainterPath capsule = continuousCorners::roundedRect(QRectF(0, 0, 100, 34), 40);
    EXPECT_TRUE(capsule.contains(QPointF(1, 17)));
    EXPECT_FALSE(capsule.contains(QPointF(2, 2)));
}

TEST(DesktopAppearance, PortalSettingsDecideSchemeAndMotion)
{
    // The reader returns `scheme` for the key "color-scheme" and `animations` for any other key,
    // ignoring the namespace.
    const auto reader = [](std::optional<QVariant> scheme, std::optional<QVariant> animations) {
        return [=](const QString &, const QString &key) -> std::optional<QVariant> {
            return key == QLatin1String("color-scheme") ? scheme : animations;
        };
    };
    const ColorScheme fromPalette =
        DesktopAppearance::schemeFromPalette(QGuiApplication::palette());
    struct Case {
        std::optional<QVariant> scheme;
        ColorScheme expected;
    };
    // A stated 1 gives dark and 2 gives light. A value of 0, or no value at all, falls back to
    // judging the application palette.
    for (const Case &c :
         {Case{QVariant(1u), ColorScheme::dark}, Case{QVariant(2u), ColorScheme::light},
          Case{QVariant(0u), fromPalette}, Case{std::nullopt, fromPalette}}) {
        DesktopAppearance appearance(reader(c.scheme, std::nullopt));
        EXPECT_EQ(appearance.colorScheme(), c.expected);
        // When the animations setting is absent, reduceMotion stays false.
        EXPECT_FALSE(appearance.reduceMotion());
    }
    // An animations setting of false turns reduce motion on, and an override takes precedence over
    // it in either direction.
    DesktopAppearance still(reader(std::nullopt, QVariant(false)));
    EXPECT_TRUE(still.reduceMotion());
    still.setReduceMotionOverride(false);
    EXPECT_FALSE(still.reduceMotion());
    DesktopAppearance lively(reader(std::nullopt, QVariant(true)));
    lively.setReduceMotionOverride(true);
    EXPECT_TRUE(lively.reduceMotion());

    // schemeFromPalette judges by the Window colour: (30, 30, 30) reads as dark and (240, 240,
    // 240) as light.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    EXPECT_EQ(DesktopAppearance::schemeFromPalette(dark), ColorScheme::dark);
    dark.setColor(QPalette::Window, QColor(240, 240, 240));
    EXPECT_EQ(DesktopAppearance::schemeFromPalette(dark), ColorScheme::light);
}

// The program puts a palette of its own in place of the desktop's. A desktop that then states
// no preference is still judged by its own palette, not by the program's; and when the
// program's palette goes, the desktop's is back.
TEST(DesktopAppearance, TheProgramsPaletteFollowsTheSchemeAndNeverDecidesIt)
{
    const QPalette desktop = QGuiApplication::palette();
    // This test needs a light desktop palette, so that a fallback to the desktop can be told apart
    // from the program's dark palette.
    ASSERT_EQ(DesktopAppearance::schemeFromPalette(desktop), ColorScheme::light);
    std::optional<QVariant> stated = QVariant(1u); // prefer dark
    // This instance is the one DesktopAppearance::shared() returns, so the refresh() call below
    // reads this reader.
    vintrel::testing::ScopedShared<DesktopAppearance> appearance(
        std::make_shared<DesktopAppearance>(
            [&stated](const QString &, const QString &key) -> std::optional<QVariant> {
                // `stated` is captured by reference, so assigning it later changes what the next
                // refresh reads.
                return key == QLatin1String("color-scheme") ? stated : std::nullopt;
            }));
    const auto isDark = [](const QColor &colour) { return colour.lightnessF() < 0.5; };
    {
        // Built while dark is stated, the program's palette gives both the window and the tooltips
        // dark colours.
        ApplicationPalette programs;
        EXPECT_TRUE(isDark(QGuiApplication::palette().color(QPalette::Window)));
        EXPECT_TRUE(isDark(QToolTip::palette().color(QPalette::ToolTipBase)));

        // Once no preference is stated, the scheme comes from the desktop's own light palette,
        // even though the program's dark palette is installed. The program's palette then follows
        // it back to light.
        stated = QVariant(0u); // no preference
        DesktopAppearance::shared().refresh();
        EXPECT_EQ(DesktopAppearance::shared().colorScheme(), ColorScheme::light);
        EXPECT_FALSE(isDark(QGuiApplication::palette().color(QPalette::Window)));
        EXPECT_FALSE(isDark(QToolTip::palette().color(QPalette::ToolTipBase)));
    }
    // When the ApplicationPalette goes out of scope, the application palette is again exactly the
    // desktop's.
    EXPECT_EQ(QGuiApplication::palette(), desktop);
}
