/*
 * Checks the design controls' sizes, per-state looks, signals and painted output under
 * QApplication. Sizes come from sizeHint or fixed size. Looks come from each style's look
 * function, which takes state flags, a ColorScheme and the accent. Behaviour is driven by clickAt,
 * which sends a synthetic left press and release straight to a widget. Several tests compare a
 * changed widget with a freshly built one, or a styled bar with a plain QScrollBar, pixel for
 * pixel, so any cached layout or drawing state left behind shows up as a difference.
 */
#include "Design/Controls/ClippedScrollBarStyle.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoAnimatedGrantMark.h"
#include "Design/Controls/PeltoAnimatedGrantRow.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoCheckmarkShape.h"
#include "Design/Controls/PeltoChromeMenuLabel.h"
#include "Design/Controls/PeltoGlassPermissionCard.h"
#include "Design/Controls/PeltoGlassToggleCard.h"
#include "Design/Controls/PeltoIconSegment.h"
#include "Design/Controls/PeltoIconWell.h"
#include "Design/Controls/PeltoRatingPips.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Design/Controls/PeltoToolChip.h"
#include "Design/SettingsKit/PeltoSettingsPage.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "Design/Tokens/TabularDigits.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

using namespace vintrel;

namespace {

// The accent colour given to every look call; the hue and fill checks below compare against it.
const QColor accent(0, 122, 255);

// Sends the press and release synchronously through sendEvent at a widget-local point, so the
// widget's handler has run by the time this returns; the release reports no buttons held, as after
// a real click.
void clickAt(QWidget *widget, QPoint pos)
{
    QMouseEvent press(QEvent::MouseButtonPress, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace

// The grant mark's dimensions table gives checkmark and stroke sizes per size variant without
// building a widget.
TEST(DesignLayout, FixedSizesOfSmallComponents)
{
    EXPECT_EQ(PeltoToolChip(QStringLiteral("circle")).size(), QSize(30, 26));
    EXPECT_EQ(PeltoIconWell(QStringLiteral("keyboard")).size(), QSize(42, 42));
    EXPECT_EQ(PeltoAnimatedGrantMark().size(), QSize(36, 36));
    EXPECT_EQ(PeltoAnimatedGrantMark(PeltoAnimatedGrantMark::Size::large).size(), QSize(52, 52));
    const auto compact = PeltoAnimatedGrantMark::dimensions(PeltoAnimatedGrantMark::Size::compact);
    EXPECT_EQ(compact.checkmark, 18);
    EXPECT_EQ(compact.ringStroke, 1.0);
    EXPECT_EQ(compact.checkStroke, 2.5);
    const auto large = PeltoAnimatedGrantMark::dimensions(PeltoAnimatedGrantMark::Size::large);
    EXPECT_EQ(large.checkmark, 26);
    EXPECT_EQ(large.ringStroke, 1.5);
    EXPECT_EQ(large.checkStroke, 3.0);
}

// Width grows by 30 per item plus 2: three items give 30 × 3 + 2 = 92 and one gives 32, both 26
// high; with no items the hint collapses to 4 × 4 rather than 2 × 26.
TEST(DesignLayout, IconSegmentGrowsByThirtyPerItem)
{
    const auto items = [](int n) {
        QList<PeltoIconSegment::Item> list;
        for (int i = 0; i < n; ++i)
            list.append({i, QStringLiteral("circle")});
        return list;
    };
    EXPECT_EQ(PeltoIconSegment(QStringLiteral("Fill"), items(3)).sizeHint(), QSize(92, 26));
    EXPECT_EQ(PeltoIconSegment(QStringLiteral("Fill"), items(1)).sizeHint(), QSize(32, 26));
    EXPECT_EQ(PeltoIconSegment(QStringLiteral("Fill"), items(0)).sizeHint(), QSize(4, 4));
}

// An empty label is 48 × 26; a title alone is its advance rounded up plus 12, and adding a symbol
// adds symbolSide plus spacing.
TEST(DesignLayout, ChromeMenuLabelSizes)
{
    EXPECT_EQ(PeltoChromeMenuLabel().sizeHint(), QSize(48, 26));
    PeltoChromeMenuLabel titled(std::nullopt, QStringLiteral("a much longer title"));
    EXPECT_GT(titled.sizeHint().width(), 48);
    EXPECT_EQ(titled.sizeHint().height(), 26);
    // Only a present pair of items is spaced apart.
    const QFontMetricsF metrics(titled.font());
    const int wide =
        int(std::ceil(metrics.horizontalAdvance(QStringLiteral("a much longer title"))));
    EXPECT_EQ(titled.sizeHint().width(), wide + 12);
    PeltoChromeMenuLabel both(QStringLiteral("circle"), QStringLiteral("a much longer title"));
    EXPECT_EQ(both.sizeHint().width() - titled.sizeHint().width(),
              PeltoChromeMenuLabel::symbolSide + PeltoChromeMenuLabel::spacing);
    // Digits keep their width, so a size menu does not jump as its number changes.
    EXPECT_EQ(PeltoChromeMenuLabel(std::nullopt, QStringLiteral("11 pt")).sizeHint(),
              PeltoChromeMenuLabel(std::nullopt, QStringLiteral("88 pt")).sizeHint());
}

// Digits are measured in equal-width cells, so two times with different figures match, while text
// without digits measures as the font does and empty text measures 0.
TEST(DesignText, TabularDigitsShareOneWidthAndKeepTheRestAsSet)
{
    const QFont font = designFont::system(13);
    const QFontMetricsF metrics(font);
    // Inter's own figures differ in width, which is why the cells exist.
    EXPECT_EQ(tabularDigits::width(font, QStringLiteral("Recording 1:11")),
              tabularDigits::width(font, QStringLiteral("Recording 0:48")));
    EXPECT_DOUBLE_EQ(tabularDigits::width(font, QStringLiteral("Ctrl+Q")),
                     metrics.horizontalAdvance(QStringLiteral("Ctrl+Q")));
    EXPECT_DOUBLE_EQ(tabularDigits::width(font, QString()), 0);

    // Drawn right-aligned, the text ends at the rectangle's right edge.
    QImage image(200, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    tabularDigits::draw(painter, QRectF(0, 0, 150, 30), Qt::AlignRight, QStringLiteral("4:05"));
    painter.end();
    // Scans every column for a pixel darker than mid grey and keeps the largest x; right alignment
    // in a 150-wide rectangle must put it in 141..150.
    int rightmost = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128)
                rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, 140);
    EXPECT_LE(rightmost, 150);
}

// A text changed after it was measured and painted measures, wraps and paints as one made
// with its new text, font or wrapping does: nothing of the old lines may stay.
TEST(DesignText, AfterAChangeItMeasuresAndPaintsAsOneMadeThatWay)
{
    const QString shortText = QStringLiteral("Create names and summaries.");
    const QString longText =
        QStringLiteral("Pause AI annotations while you are recording for better performance, "
                       "and pick them up again once the recording ends.");
    const QFont small = designFont::system(11);
    const QFont large = designFont::system(17);
    // Each case gives the change to apply, plus the text, font and wrapping that a fresh widget is
    // built with to match it.
    struct Case {
        const char *name;
        std::function<void(DesignText &)> change;
        QString text;
        QFont font;
        bool wraps;
    };
    const std::vector<Case> cases = {
        {"a longer text", [&](DesignText &t) { t.setText(longText); }, longText, small, true},
        {"a larger font", [&](DesignText &t) { t.setFont(large); }, shortText, large, true},
        {"wrapping turned off", [](DesignText &t) { t.setWraps(false); }, shortText, small, false},
    };
    // Resizes to the height needed at 140 pixels, then returns the size hint, the heights at two
    // widths and a grab, so measuring, wrapping and painting are all compared.
    const auto look = [](DesignText &text) {
        text.resize(140, text.heightForWidth(140));
        return std::make_tuple(text.sizeHint(), text.heightForWidth(140), text.heightForWidth(90),
                               text.grab().toImage());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the short text at the small font with wrapping on, then applies
        // its one change.
        DesignText changed(shortText, small, DesignText::Tone::primary);
        changed.setWraps(true);
        look(changed); // measured and painted before the change
        c.change(changed);
        DesignText fresh(c.text, c.font, DesignText::Tone::primary);
        fresh.setWraps(c.wraps);
        const auto [hint, at140, at90, painted] = look(changed);
        const auto [freshHint, fresh140, fresh90, freshPainted] = look(fresh);
        EXPECT_EQ(hint, freshHint);
        EXPECT_EQ(at140, fresh140);
        EXPECT_EQ(at90, fresh90);
        EXPECT_EQ(painted, freshPainted);
    }
}

// A settings page taller than its window scrolls with a bar that looks exactly as the style
// draws any other, at the top, in the middle and at the end.
TEST(DesignLayout, ASettingsPageScrollBarLooksAsTheStyleDrawsIt)
{
    PeltoSettingsPage page;
    // Forty rows in a 600-high page make it taller than its window, so the scroll bar shows.
    for (int i = 0; i < 40; ++i)
        page.addWidget(new DesignText(QStringLiteral("Row %1").arg(i), designFont::system(13),
                                      DesignText::Tone::primary));
    page.resize(480, 600);
    page.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = page.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // Checked at the minimum, the midpoint and the maximum, so the handle is compared at both ends
    // and between.
    for (const int value :
         {bar->minimum(), (bar->minimum() + bar->maximum()) / 2, bar->maximum()}) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        // A plain bar with the same range, page step, value and size draws what the application
        // style draws for that position.
        QScrollBar plain(Qt::Vertical);
        plain.setRange(bar->minimum(), bar->maximum());
        plain.setPageStep(bar->pageStep());
        plain.setValue(value);
        plain.resize(bar->size());
        // Pixel for pixel: the page's bar may come in another image format.
        EXPECT_EQ(bar->grab().toImage().convertToFormat(QImage::Format_ARGB32),
                  plain.grab().toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

// A width of 57 for five pips and 9 for one fits 9-pixel pips with 3-pixel gaps: 5 × 9 + 4 × 3 =
// 57. Filled counts are clamped to 0..total for the accent pips (−2 gives 0, 7 gives 5), yet the
// accessible name keeps the number given; zero pips are 0 wide and 0 high.
TEST(DesignLayout, RatingPips)
{
    struct Case {
        int filled, total, width;
        int accentPips;
        const char *label;
    };
    for (const Case &c :
         {Case{3, 5, 57, 3, "3 of 5"}, Case{0, 5, 57, 0, "0 of 5"}, Case{-2, 5, 57, 0, "-2 of 5"},
          Case{7, 5, 57, 5, "7 of 5"}, Case{0, 0, 0, 0, "0 of 0"}, Case{1, 1, 9, 1, "1 of 1"}}) {
        PeltoRatingPips pips(c.filled, c.total);
        EXPECT_EQ(pips.sizeHint().width(), c.width) << c.label;
        EXPECT_EQ(pips.sizeHint().height(), c.total == 0 ? 0 : 5) << c.label;
        int accentPips = 0;
        for (int i = 0; i < c.total; ++i)
            accentPips += pips.isFilled(i) ? 1 : 0;
        EXPECT_EQ(accentPips, c.accentPips) << c.label;
        EXPECT_EQ(pips.accessibleName(), QString::fromLatin1(c.label));
    }
}

TEST(DesignLayout, ButtonHeights)
{
    // make returns a button that the test deletes at the end of each pass; the height stays 34
    // whatever the text's length.
    for (PeltoButton *button : {PeltoButton::make<PeltoPrimaryButtonStyle>(QStringLiteral("Go")),
                                PeltoButton::make<PeltoSecondaryButtonStyle>(QStringLiteral("Go")),
                                PeltoButton::make<PeltoGhostButtonStyle>(QStringLiteral("Go"))}) {
        EXPECT_EQ(button->sizeHint().height(), 34);
        const int shortWidth = button->sizeHint().width();
        button->setText(QStringLiteral("Go somewhere far away"));
        EXPECT_GT(button->sizeHint().width(), shortWidth);
        EXPECT_EQ(button->sizeHint().height(), 34);
        delete button;
    }
    PeltoButton compact(QStringLiteral("Choose…"), std::make_unique<PeltoCompactButtonStyle>());
    const QFontMetricsF metrics(designFont::system(12, QFont::DemiBold));
    // The compact button's height follows its demibold 12-point font: the font's line height plus
    // 10, rounded up.
    EXPECT_EQ(compact.sizeHint().height(), int(std::ceil(metrics.height() + 10)));
}

// Without a title or footer the card fills the whole section with a 16-pixel corner radius; a
// title pushes the card more than 8 pixels down from the top.
TEST(DesignLayout, SectionWithoutTitleOrFooterIsItsCard)
{
    QWidget host;
    host.resize(400, 400);
    auto *section = new PeltoSettingsSection(std::nullopt, std::nullopt, false, &host);
    section->addRow(new PeltoSettingsToggleRow(QStringLiteral("Sound"), std::nullopt, false, true));
    section->resize(360, section->sizeHint().height());
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(section->card()->geometry(), section->rect());
    EXPECT_EQ(section->card()->cornerRadius(), 16);

    auto *titled = new PeltoSettingsSection(QStringLiteral("Saving"), std::nullopt, false, &host);
    titled->addRow(new PeltoSettingsToggleRow(QStringLiteral("Sound"), std::nullopt, false, true));
    titled->resize(360, titled->sizeHint().height());
    titled->show();
    QApplication::processEvents();
    EXPECT_GT(titled->card()->geometry().top(), 8);
}

TEST(DesignState, ToolChipLooks)
{
    // Built with false for a plain chip and true for a selected one. An idle plain chip has no
    // fill or stroke, and the first look flag alone gives it a fill; a selected chip's fill alpha
    // is 0.22 in dark and 0.16 in light, does not change with the first flag, and its label takes
    // the accent's hue.
    const PeltoToolChipStyle plain{false};
    const PeltoToolChipStyle selected{true};
    EXPECT_EQ(plain.look(false, false, ColorScheme::light, accent).fill.alpha(), 0);
    EXPECT_GT(plain.look(true, false, ColorScheme::light, accent).fill.alpha(), 0);
    EXPECT_EQ(plain.look(false, false, ColorScheme::light, accent).stroke.alpha(), 0);
    EXPECT_NEAR(selected.look(false, false, ColorScheme::dark, accent).fill.alphaF(), 0.22, 0.01);
    EXPECT_NEAR(selected.look(false, false, ColorScheme::light, accent).fill.alphaF(), 0.16, 0.01);
    EXPECT_EQ(selected.look(true, false, ColorScheme::dark, accent).fill,
              selected.look(false, false, ColorScheme::dark, accent).fill);
    EXPECT_EQ(selected.look(true, false, ColorScheme::dark, accent).label,
              selected.look(false, false, ColorScheme::dark, accent).label);
    EXPECT_NEAR(selected.look(false, false, ColorScheme::dark, accent).label.hueF(), accent.hueF(),
                0.01);
    EXPECT_DOUBLE_EQ(plain.look(false, true, ColorScheme::dark, accent).scale, 0.96);

    // The chip's hit test follows its rounded shape, not its rectangle, as the two clicks below
    // show.
    PeltoToolChip chip(QStringLiteral("circle"));
    int clicks = 0;
    QObject::connect(&chip, &QAbstractButton::clicked, [&] { ++clicks; });
    chip.show();
    clickAt(&chip, QPoint(15, 2)); // transparent, but inside the rounded shape
    EXPECT_EQ(clicks, 1);
    clickAt(&chip, QPoint(0, 0)); // outside the rounded corner
    EXPECT_EQ(clicks, 1);
}

TEST(DesignState, ButtonLooksPerState)
{
    // The three flags are used here as enabled, hovered and pressed. A disabled primary button in
    // dark drops its stroke and shadow and fades its gradient to 0.32 at the top and 0.24 at the
    // bottom.
    const PeltoPrimaryButtonStyle primary;
    const auto disabledDark = primary.look({false, false, false}, ColorScheme::dark, accent);
    EXPECT_NEAR(disabledDark.gradientTop.alphaF(), 0.32, 0.01);
    EXPECT_NEAR(disabledDark.gradientBottom.alphaF(), 0.24, 0.01);
    // On the dark grey, a label at the light scheme's 0.55 would read as an enabled one.
    EXPECT_NEAR(disabledDark.label.alphaF(), 0.30, 0.01);
    EXPECT_EQ(disabledDark.stroke.alpha(), 0);
    EXPECT_EQ(disabledDark.shadow.alpha(), 0);
    const auto disabledLight = primary.look({false, false, false}, ColorScheme::light, accent);
    EXPECT_NEAR(disabledLight.gradientTop.alphaF(), 0.28, 0.01);
    EXPECT_NEAR(disabledLight.label.alphaF(), 0.55, 0.01);
    const auto enabled = primary.look({true, false, false}, ColorScheme::light, accent);
    EXPECT_NEAR(enabled.shadow.alphaF(), 0.26, 0.01);
    // The accent's hue, dark enough under white text.
    EXPECT_EQ(enabled.gradientTop, DesignColors::accentFill(accent));
    // Pressing drops the shadow and shrinks the button to 0.975 over 0.14 seconds.
    const auto pressed = primary.look({true, false, true}, ColorScheme::light, accent);
    EXPECT_EQ(pressed.shadow.alpha(), 0);
    EXPECT_DOUBLE_EQ(pressed.scale, 0.975);
    EXPECT_DOUBLE_EQ(pressed.pressSeconds, 0.14);

    // The secondary wash is far stronger in light (0.55) than in dark (0.05).
    const PeltoSecondaryButtonStyle secondary;
    EXPECT_NEAR(secondary.look({}, ColorScheme::light, accent).wash.alphaF(), 0.55, 0.01);
    EXPECT_NEAR(secondary.look({}, ColorScheme::dark, accent).wash.alphaF(), 0.05, 0.01);
    EXPECT_NEAR(secondary.look({}, ColorScheme::light, accent).stroke.alphaF(), 0.42, 0.01);

    const PeltoGhostButtonStyle ghost;
    // A disabled ghost's label is fainter than an enabled one's, yet hover still washes it.
    const auto ghostDisabledHovered = ghost.look({false, true, false}, ColorScheme::light, accent);
    EXPECT_LT(ghostDisabledHovered.label.alphaF(),
              ghost.look({true, false, false}, ColorScheme::light, accent).label.alphaF());
    EXPECT_GT(ghostDisabledHovered.wash.alpha(), 0); // the fill follows hover alone
    EXPECT_EQ(ghost.look({true, false, false}, ColorScheme::light, accent).wash.alpha(), 0);

    // The compact style shows when it is disabled: dim text, no hover light, no press.
    const PeltoCompactButtonStyle compactStyle;
    const auto compactOn = compactStyle.look({true, false, false}, ColorScheme::light, accent);
    const auto compactOff = compactStyle.look({false, true, true}, ColorScheme::light, accent);
    EXPECT_EQ(compactOn.label, DesignColors::textTint(accent, ColorScheme::light));
    EXPECT_LT(compactOff.label.alphaF(), 0.5);
    EXPECT_EQ(compactOff.wash, compactOn.wash);
    EXPECT_DOUBLE_EQ(compactOff.scale, 1.0);
    // Pressing scales an enabled compact button to 0.97, with a press duration of 0.
    EXPECT_DOUBLE_EQ(compactStyle.look({true, false, true}, ColorScheme::dark, accent).scale, 0.97);
    EXPECT_DOUBLE_EQ(compactOn.pressSeconds, 0);
}

TEST(DesignState, ToggleRowReportsOnlyUserChanges)
{
    std::vector<bool> calls;
    std::vector<bool> boundAtCall;
    bool bound = false;
    // The callback runs only when the user clicks the switch and receives the new value; the
    // toggled connection keeps bound in step.
    PeltoSettingsToggleRow row(QStringLiteral("Sound"), std::nullopt, true, bound, [&](bool on) {
        calls.push_back(on);
        boundAtCall.push_back(bound);
    });
    QObject::connect(&row, &PeltoSettingsToggleRow::toggled, [&](bool on) { bound = on; });
    row.show();
    EXPECT_TRUE(calls.empty());
    // The click flips the row from its initial false to true and calls the callback once.
    row.toggle()->click();
    ASSERT_EQ(calls, std::vector<bool>{true});
    EXPECT_EQ(boundAtCall, std::vector<bool>{true}); // the binding held the value first
    EXPECT_TRUE(row.isOn());
    row.toggle()->click();
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    // Code that pushes its value into the row hears nothing back.
    row.setOn(true);
    EXPECT_TRUE(row.isOn());
    EXPECT_EQ(calls.size(), 2u);

    // Built without a callback, the row still flips when clicked.
    PeltoSettingsToggleRow silent(QStringLiteral("Sound"), std::nullopt, true, false);
    silent.toggle()->click();
    EXPECT_TRUE(silent.isOn());
}

TEST(DesignState, ToggleCardOnlySwitchReacts)
{
    int toggles = 0;
    PeltoGlassToggleCard card(QStringLiteral("Thumbnail"), QStringLiteral("Shows a preview."),
                              QStringLiteral("sparkles"), false);
    QObject::connect(&card, &PeltoGlassToggleCard::toggled, [&] { ++toggles; });
    card.resize(400, 100);
    card.show();
    // A click on the card's body at (30, 30) leaves it off; only the switch flips it, and setOn
    // changes the state without emitting toggled.
    clickAt(&card, QPoint(30, 30));
    EXPECT_FALSE(card.isOn());
    card.toggle()->click();
    EXPECT_TRUE(card.isOn());
    EXPECT_EQ(toggles, 1);
    card.setOn(false);
    EXPECT_EQ(toggles, 1);
}

TEST(DesignState, PermissionCardSwapsButtonAndGrantedRow)
{
    int actions = 0;
    QWidget host;
    // The card starts not granted: the allow button shows, the granted row is hidden and the edge
    // has no strength. The same action runs from the allow button and, once granted, from the
    // row's guide button, so the count reaches 2.
    auto *card = new PeltoGlassPermissionCard(
        QStringLiteral("Screen Recording"), QStringLiteral("Needed to capture."),
        QStringLiteral("display"), false, [&] { ++actions; }, &host);
    card->resize(420, 160);
    host.show();
    EXPECT_TRUE(card->allowButton()->isVisible());
    EXPECT_FALSE(card->grantRow()->isVisible());
    EXPECT_EQ(card->edgeStrength(), 0);
    card->allowButton()->click();
    EXPECT_EQ(actions, 1);

    card->setGranted(true);
    EXPECT_FALSE(card->allowButton()->isVisible());
    EXPECT_TRUE(card->grantRow()->isVisible());
    ASSERT_NE(card->grantRow()->guideButton(), nullptr);
    card->grantRow()->guideButton()->click();
    EXPECT_EQ(actions, 2);

    card->setGranted(false);
    EXPECT_TRUE(card->allowButton()->isVisible());
    EXPECT_FALSE(card->grantRow()->isVisible());
}

TEST(DesignState, GrantMarkTimeline)
{
    // The ring starts at 0.35 scale and fully transparent; the check trim stays 0 through 0.08
    // seconds, passes 0.3 by 0.2 seconds and is complete at 0.46 seconds.
    const auto start = PeltoAnimatedGrantMark::stateAt(0);
    EXPECT_DOUBLE_EQ(start.ringScale, 0.35);
    EXPECT_DOUBLE_EQ(start.ringOpacity, 0);
    EXPECT_DOUBLE_EQ(start.checkTrim, 0);
    EXPECT_DOUBLE_EQ(PeltoAnimatedGrantMark::stateAt(0.08).checkTrim, 0);
    EXPECT_GT(PeltoAnimatedGrantMark::stateAt(0.2).checkTrim, 0.3);
    EXPECT_DOUBLE_EQ(PeltoAnimatedGrantMark::stateAt(0.46).checkTrim, 1);
    double peak = 0;
    // Sampling every 0.01 seconds over the first second finds the ring's peak scale, which must
    // exceed 1.02 before it settles back to 1.
    for (double t = 0; t < 1; t += 0.01)
        peak = std::max(peak, PeltoAnimatedGrantMark::stateAt(t).ringScale);
    EXPECT_GT(peak, 1.02); // the ring overshoots a little
    const auto settled = PeltoAnimatedGrantMark::stateAt(PeltoAnimatedGrantMark::settleSeconds());
    EXPECT_NEAR(settled.ringScale, 1, 0.002);
    EXPECT_DOUBLE_EQ(settled.ringOpacity, 1);

    PeltoAnimatedGrantMark mark;
    mark.show();
    // Seeking past the check's end and then running again must return to the start state.
    mark.seek(0.6);
    EXPECT_DOUBLE_EQ(mark.state().checkTrim, 1);
    mark.runAnimation(); // a new appearance starts over
    EXPECT_DOUBLE_EQ(mark.state().checkTrim, 0);
    EXPECT_DOUBLE_EQ(mark.state().ringScale, 0.35);
}

TEST(DesignState, GrantRowTextsWaitThenFadeIn)
{
    // A row made without a guide action has no guide button.
    PeltoAnimatedGrantRow plain;
    EXPECT_EQ(plain.guideButton(), nullptr);
    PeltoAnimatedGrantRow row([] {});
    // The labels stay invisible after the first show until finishEntrance, and a later hide and
    // show does not hide them again.
    EXPECT_EQ(row.labelOpacity(), 0);
    row.show();
    EXPECT_EQ(row.labelOpacity(), 0);
    row.finishEntrance();
    EXPECT_EQ(row.labelOpacity(), 1);
    row.hide();
    row.show();
    EXPECT_EQ(row.labelOpacity(), 1);
}

TEST(DesignShapes, CheckmarkPathAndTrim)
{
    // For a 100 × 100 rectangle the path has three points, (18, 52), (42, 76) and (84, 24);
    // trimming to 0 empties it and trimming to 1 returns it whole.
    const QPainterPath path = PeltoCheckmarkShape::path(QRectF(50, 50, 100, 100));
    ASSERT_EQ(path.elementCount(), 3);
    EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(18, 52));
    EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(42, 76));
    EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(84, 24));
    EXPECT_EQ(PeltoCheckmarkShape::trimmed(path, 0).elementCount(), 0);
    EXPECT_EQ(PeltoCheckmarkShape::trimmed(path, 1), path);
    const QPainterPath half = PeltoCheckmarkShape::trimmed(path, 0.5);
    // The legs are √(24² + 24²) ≈ 33.9 and √(42² + 52²) ≈ 66.8, so half the ≈ 100.8 total is ≈
    // 50.4, beyond the first leg.
    const qreal first = QLineF(QPointF(18, 52), QPointF(42, 76)).length();
    const qreal total = first + QLineF(QPointF(42, 76), QPointF(84, 24)).length();
    EXPECT_NEAR(half.length(), total / 2, 1e-6);
    EXPECT_GT(total / 2, first); // half-way is past the bend
}

TEST(DesignState, IconSegmentPicks)
{
    PeltoIconSegment segment(QStringLiteral("Arrow type"),
                             {{QStringLiteral("a"), QStringLiteral("circle")},
                              {QStringLiteral("b"), QStringLiteral("square")},
                              {QStringLiteral("c"), QStringLiteral("rectangle")}});
    // Selecting "a" emphasises the first item fully.
    segment.setSelection(QStringLiteral("a"));
    EXPECT_EQ(segment.emphasis(0), 1);
    std::vector<QString> picks;
    QObject::connect(&segment, &PeltoIconSegment::picked,
                     [&](const QVariant &value) { picks.push_back(value.toString()); });
    segment.show();
    // Clicking the already selected item again still emits picked, so both clicks report "c".
    clickAt(&segment, segment.itemRect(2).center());
    clickAt(&segment, segment.itemRect(2).center());
    EXPECT_EQ(picks, (std::vector<QString>{QStringLiteral("c"), QStringLiteral("c")}));
    EXPECT_EQ(segment.selection().toString(), QStringLiteral("c"));
    // An unknown value leaves no item emphasised instead of keeping the previous one.
    segment.setSelection(QStringLiteral("zzz"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(segment.emphasis(i), 0);
    EXPECT_EQ(segment.toolTip(), QStringLiteral("Arrow type"));
}

TEST(DesignSymbols, NamesKeepTheirThemeCounterparts)
{
    // A symbol name maps to an entry with a glyph and its icon-theme name, and unknown names give
    // nothing; filledVariant gives "circle.fill" for "circle" but returns "scribble" unchanged.
    const auto entry = peltoSymbols::entry(QStringLiteral("checkmark.circle.fill"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(entry->hasGlyph);
    EXPECT_EQ(entry->themeName, QStringLiteral("emblem-ok-symbolic"));
    EXPECT_FALSE(peltoSymbols::entry(QStringLiteral("no.such.symbol")).has_value());
    EXPECT_EQ(peltoSymbols::filledVariant(QStringLiteral("circle")), QStringLiteral("circle.fill"));
    EXPECT_EQ(peltoSymbols::filledVariant(QStringLiteral("scribble")), QStringLiteral("scribble"));
    const QPainterPath glyph =
        peltoSymbols::glyph(QStringLiteral("info.circle.fill"), QRectF(0, 0, 48, 48));
    EXPECT_FALSE(glyph.isEmpty());
    EXPECT_LE(glyph.boundingRect().right(), 48);
    // The filled variant knocks its mark out of the disc.
    EXPECT_FALSE(glyph.contains(QPointF(24, 28)));
    EXPECT_TRUE(glyph.contains(QPointF(14, 24)));

    // Asked again after another glyph, at another size and place, it is the same outline
    // fitted there.
    const QPainterPath globe = peltoSymbols::glyph(QStringLiteral("globe"), QRectF(0, 0, 48, 48));
    const QPainterPath again =
        peltoSymbols::glyph(QStringLiteral("info.circle.fill"), QRectF(100, 50, 24, 24));
    EXPECT_EQ(again.elementCount(), glyph.elementCount());
    EXPECT_NE(globe.elementCount(), glyph.elementCount());
    // The 48-unit outline scaled by 0.5 and moved to (100, 50) gives the expected box; the
    // knocked-out point (24, 28) maps to (112, 64), and the disc point (14, 24) maps to (107, 62).
    const QRectF fitted =
        QTransform::fromTranslate(100, 50).scale(0.5, 0.5).mapRect(glyph.boundingRect());
    EXPECT_NEAR(again.boundingRect().left(), fitted.left(), 1e-6);
    EXPECT_NEAR(again.boundingRect().top(), fitted.top(), 1e-6);
    EXPECT_NEAR(again.boundingRect().width(), fitted.width(), 1e-6);
    EXPECT_NEAR(again.boundingRect().height(), fitted.height(), 1e-6);
    EXPECT_FALSE(again.contains(QPointF(112, 64)));
    EXPECT_TRUE(again.contains(QPointF(107, 62)));
}
