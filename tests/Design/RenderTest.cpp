// Pixel checks of rendered components: each would catch a wrong colour or a missing state.

#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoGlassPermissionCard.h"
#include "Design/Controls/PeltoGrantedBadge.h"
#include "Design/Controls/PeltoRatingPips.h"
#include "Design/Controls/PeltoToolChip.h"
#include "Design/Surfaces/PeltoAmbientBackground.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoSuccessGreen.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>

#include <gtest/gtest.h>

using namespace vintrel;

namespace {

const QColor renderAccent(0, 122, 255);

// Renders `widget` over a plain backdrop of `backdrop`.
QImage render(QWidget &widget, QColor backdrop = Qt::white)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Highlight, renderAccent);
    widget.setPalette(palette);
    widget.ensurePolished();
    if (widget.layout())
        widget.layout()->activate();
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(backdrop);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
           std::abs(a.blue() - b.blue());
}

} // namespace

TEST(DesignRender, PrimaryButtonIsAccentWhenEnabledAndGreyWhenDisabled)
{
    PeltoButton button(QStringLiteral("Go"), std::make_unique<PeltoPrimaryButtonStyle>());
    button.resize(button.sizeHint());
    designContext::setScheme(&button, ColorScheme::light);
    // Sample the capsule's fill beside the text, near the top where the gradient is fullest.
    const QPoint sample(8, button.height() / 2);
    const QColor enabled = render(button).pixelColor(sample);
    EXPECT_LT(distance(enabled, DesignColors::accentFill(renderAccent)), 40)
        << enabled.name().toStdString();
    button.setEnabled(false);
    const QColor disabled = render(button).pixelColor(sample);
    EXPECT_LT(std::abs(disabled.red() - disabled.blue()), 12) << disabled.name().toStdString();
    EXPECT_GT(distance(disabled, renderAccent), 120);
}

TEST(DesignRender, CompactButtonDimsItsTextWhenDisabled)
{
    PeltoButton button(QStringLiteral("MMMM"), std::make_unique<PeltoCompactButtonStyle>());
    button.resize(button.sizeHint());
    designContext::setScheme(&button, ColorScheme::light);
    const auto inkiest = [](const QImage &image) {
        int best = 255 * 3;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best =
                    std::min(best, image.pixelColor(x, y).red() + image.pixelColor(x, y).green());
        return best;
    };
    const int enabled = inkiest(render(button));
    button.setEnabled(false);
    const int disabled = inkiest(render(button));
    EXPECT_GT(disabled, enabled + 60);
}

TEST(DesignRender, SelectedChipIsTintedAndPlainChipIsBare)
{
    PeltoToolChip chip(QStringLiteral("circle"));
    designContext::setScheme(&chip, ColorScheme::dark);
    const QColor backdrop(30, 30, 30);
    EXPECT_EQ(render(chip, backdrop).pixelColor(3, 13), backdrop);
    chip.setSelected(true);
    const QColor tinted = render(chip, backdrop).pixelColor(3, 13);
    EXPECT_GT(tinted.blue(), tinted.red() + 20) << tinted.name().toStdString();
}

TEST(DesignRender, GlassCardWashFollowsScheme)
{
    PeltoGlassSurface card;
    card.resize(120, 80);
    designContext::setScheme(&card, ColorScheme::light);
    const QColor grey(128, 128, 128);
    const QColor light = render(card, grey).pixelColor(60, 40);
    designContext::setScheme(&card, ColorScheme::dark);
    const QColor dark = render(card, grey).pixelColor(60, 40);
    EXPECT_GT(light.lightness(), grey.lightness() + 40);
    EXPECT_LT(dark.lightness(), grey.lightness());
}

TEST(DesignRender, GrantedCardHasAGreenEdge)
{
    PeltoGlassPermissionCard card(QStringLiteral("Accessibility"), QStringLiteral("Needed."),
                                  QStringLiteral("hand.raised"), false, [] {});
    card.resize(400, 140);
    designContext::setScheme(&card, ColorScheme::dark);
    const QColor backdrop(20, 20, 20);
    const QPoint edge(200, 0);
    const QColor before = render(card, backdrop).pixelColor(edge);
    card.setGranted(true); // not shown: the edge is there at once
    const QColor after = render(card, backdrop).pixelColor(edge);
    EXPECT_GT(after.green() - after.red(), before.green() - before.red() + 5)
        << before.name().toStdString() << " " << after.name().toStdString();
}

TEST(DesignRender, RatingPipsAccentThenFaint)
{
    PeltoRatingPips pips(2, 4);
    pips.resize(pips.sizeHint());
    designContext::setScheme(&pips, ColorScheme::light);
    const QImage image = render(pips);
    EXPECT_LT(distance(image.pixelColor(4, 2), renderAccent), 30);
    EXPECT_LT(distance(image.pixelColor(12 + 4, 2), renderAccent), 30);
    const QColor faint = image.pixelColor(24 + 4, 2);
    EXPECT_GT(faint.lightness(), 200);
    EXPECT_LT(faint.lightness(), 250);
}

TEST(DesignRender, GrantedBadgeIsGreen)
{
    PeltoGrantedBadge badge;
    badge.resize(badge.sizeHint());
    const QImage image = render(badge);
    int greenish = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            greenish += c.green() > c.red() + 60 && c.green() > c.blue() + 30 ? 1 : 0;
        }
    EXPECT_GT(greenish, 30);
}

TEST(DesignRender, AmbientGlowsShowNoBandingRings)
{
    // Through a glow's fading edge each channel changes by less than one 8-bit step over many
    // pixels. Cut straight to 8 bits it climbs in flat steps, the rings; dithered, the mean of
    // each 8 x 8 block follows the smooth value. A step shows as a kink between neighbouring
    // block means, so their second differences stay small only without rings.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(int(scheme));
        QImage image(900, 900, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        PeltoAmbientBackground::paint(painter, QRectF(image.rect()), scheme);
        painter.end();
        // Glow B sits 140 right of and 160 below the centre; its edge fades from about 60 to
        // 200 pixels out.
        using Channel = int (*)(QRgb);
        const Channel channels[] = {[](QRgb c) { return qRed(c); },
                                    [](QRgb c) { return qGreen(c); },
                                    [](QRgb c) { return qBlue(c); }};
        for (const Channel channel : channels) {
            std::vector<double> means;
            for (int x0 = 584; x0 < 800; x0 += 8) {
                double sum = 0;
                for (int x = x0; x < x0 + 8; ++x)
                    for (int y = 608; y < 616; ++y)
                        sum += channel(image.pixel(x, y));
                means.push_back(sum / 64);
            }
            double kink = 0;
            for (std::size_t i = 1; i + 1 < means.size(); ++i)
                kink = std::max(kink, std::abs(means[i - 1] - 2 * means[i] + means[i + 1]));
            EXPECT_LT(kink, 0.6); // a step of one level between blocks gives about 1 and more
        }
    }
}
