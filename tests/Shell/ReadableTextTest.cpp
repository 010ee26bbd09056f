// Every window of the program, rendered in both appearances (and, where the window is
// see-through, with and without a compositor), read back text by text: each label's text colour
// against the colour drawn behind it.

#include "ProgramWindows.h"

#include "Design/Controls/DesignText.h"
#include "Design/Surfaces/OpaqueBacking.h"
#include "Preferences/PreferencesView.h"
#include "Preferences/SettingsTabBar.h"
#include "support/Contrast.h"
#include "support/DrainEvents.h"
#include "support/WidgetInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace vintrel::testing {
namespace {

// One text as drawn: where it is, its colour over what lies behind it, and what it must reach.
struct TextSpot {
    QString widget;
    QColor text;
    QColor behind;
    double needed;
};

// What a text-bearing widget draws its text with, and the contrast it must reach: 4.5:1.
// Tinted texts (accent, status colours) and disabled controls are not label colours and are
// left out; the on-screen table reads them.
std::optional<std::pair<QColor, double>> textColour(const QWidget &widget)
{
    if (!widget.isEnabled())
        return std::nullopt;
    if (const auto *text = qobject_cast<const DesignText *>(&widget)) {
        if (text->text().trimmed().isEmpty())
            return std::nullopt;
        switch (text->tone()) {
        case DesignText::Tone::primary:
        case DesignText::Tone::secondary:
        case DesignText::Tone::tertiary:
            return std::pair(text->resolvedColor(), 4.5);
        case DesignText::Tone::accent:
        case DesignText::Tone::custom:
            return std::nullopt;
        }
    }
    const QPalette &palette = widget.palette();
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (label->text().trimmed().isEmpty() || !label->pixmap().isNull())
            return std::nullopt;
        return std::pair(palette.color(label->foregroundRole()), 4.5);
    }
    if (qobject_cast<const QCheckBox *>(&widget) || qobject_cast<const QRadioButton *>(&widget)) {
        if (static_cast<const QAbstractButton &>(widget).text().isEmpty())
            return std::nullopt;
        return std::pair(palette.color(QPalette::WindowText), 4.5);
    }
    if (const auto *field = qobject_cast<const QLineEdit *>(&widget)) {
        if (field->text().isEmpty())
            return std::nullopt;
        return std::pair(palette.color(QPalette::Text), 4.5);
    }
    if (const auto *popUp = qobject_cast<const QComboBox *>(&widget)) {
        if (popUp->currentText().isEmpty())
            return std::nullopt;
        return std::pair(palette.color(popUp->isEditable() ? QPalette::Text : QPalette::ButtonText),
                         4.5);
    }
    return std::nullopt;
}

// Every visible text of `window` as `shown` draws it (the window's picture as it appears on
// screen, the same size as the window).
std::vector<TextSpot> textsOf(QWidget &window, const QImage &shown)
{
    std::vector<TextSpot> spots;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window) || widget->width() <= 0 ||
            widget->height() <= 0)
            continue;
        const auto colour = textColour(*widget);
        if (!colour)
            continue;
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        // Off the window's visible part (scrolled away, clipped by an ancestor).
        QRect visible = area;
        for (QWidget *up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            visible &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
        if (visible.width() < 4 || visible.height() < 4)
            continue;
        const QColor behind = dominantColor(shown, visible);
        spots.push_back({describe(*widget), over(colour->first, behind), behind, colour->second});
    }
    return spots;
}

class ReadableTextWindows : public ProgramWindows {
protected:
    // The picture of `window` as it shows on screen: see-through parts over `backdrop`, which is
    // the desktop with a compositor and black without one.
    static QImage picture(QWidget &window, const QColor &backdrop)
    {
        QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        image.setDevicePixelRatio(1);
        return overBackdrop(image, backdrop);
    }
};

TEST_F(ReadableTextWindows, EveryTextStandsOutFromWhatIsDrawnBehindIt)
{
    QStringList faults;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ScopedShared<DesktopAppearance> desktop(fixedAppearance(scheme));
        for (const bool compositor : {false, true}) {
            m_display->compositor = compositor;
            opaqueBacking::forgetCompositor();
            for (const auto &[scene, open] : scenes()) {
                const QString where = QStringLiteral("%1, %2, %3")
                                          .arg(scene, QString::fromLatin1(schemeName(scheme)),
                                               compositor ? QStringLiteral("compositor")
                                                          : QStringLiteral("no compositor"));
                SCOPED_TRACE(where.toStdString());
                QWidget *window = open();
                ASSERT_NE(window, nullptr);
                drainEvents();
                const bool seeThrough = window->testAttribute(Qt::WA_TranslucentBackground);
                if (!seeThrough && compositor)
                    continue; // drawn the same either way
                // With a compositor the desktop shows through; either extreme must do.
                const std::vector<QColor> backdrops =
                    seeThrough && compositor ? std::vector<QColor>{Qt::white, Qt::black}
                                             : std::vector<QColor>{Qt::black};
                for (const QColor &backdrop : backdrops) {
                    const QImage shown = picture(*window, backdrop);
                    // For looking at every window by eye: its pictures go to that folder.
                    if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty())
                        shown.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') +
                                   QString(where).replace(QLatin1String(", "), "-") + "-" +
                                   backdrop.name() + ".png");
                    for (const TextSpot &spot : textsOf(*window, shown)) {
                        const double ratio = contrastRatio(spot.text, spot.behind);
                        if (ratio < spot.needed)
                            faults << QStringLiteral("%1: %2 %3 on %4 = %5:1 (needs %6)")
                                          .arg(where, spot.widget, spot.text.name(),
                                               spot.behind.name())
                                          .arg(ratio, 0, 'f', 2)
                                          .arg(spot.needed);
                    }
                }
            }
            closeAll();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ReadableTextWindows, ThePopoversStripHidesTheTextOfTheWindowBehindIt)
{
    // A compositor without blur: what lies behind shows only through the strip's material.
    m_display->compositor = true;
    opaqueBacking::forgetCompositor();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(schemeName(scheme));
        ScopedShared<DesktopAppearance> desktop(fixedAppearance(scheme));
        QWidget *popover = openScene(QStringLiteral("Popover"));
        ASSERT_NE(popover, nullptr);
        ASSERT_TRUE(popover->testAttribute(Qt::WA_TranslucentBackground));
        // The strip: the row of action buttons under the preview.
        QRect strip;
        for (QWidget *button : popover->findChildren<QAbstractButton *>())
            strip |= QRect(button->mapTo(popover, QPoint(0, 0)), button->size());
        ASSERT_FALSE(strip.isEmpty());
        // Black text on white behind it, at its worst: a pixel over black beside one over white.
        const QImage overWhite = picture(*popover, Qt::white);
        const QImage overBlack = picture(*popover, Qt::black);
        double worst = 1;
        for (int y = strip.top(); y <= strip.bottom(); ++y) {
            for (int x = strip.left(); x <= strip.right(); ++x)
                worst = std::max(
                    worst, contrastRatio(overWhite.pixelColor(x, y), overBlack.pixelColor(x, y)));
        }
        EXPECT_LT(worst, 1.25) << "text behind the strip shows at " << worst << ":1";
        closeAll();
    }
}

TEST_F(ReadableTextWindows, OnlyTheKeyboardLeavesAFocusRingOnASettingsTab)
{
    QWidget *window = settingsPane(PreferenceTab::general);
    ASSERT_NE(window, nullptr);
    PreferencesView &view = *m_settings->view();
    SettingsTabButton *general = view.tabBar()->button(PreferenceTab::general);
    SettingsTabButton *capture = view.tabBar()->button(PreferenceTab::capture);
    QApplication::setActiveWindow(window);
    drainEvents();
    // The window hands its first button the focus as it opens.
    ASSERT_TRUE(general->hasFocus());

    // Opened on General, then another tab chosen with the mouse.
    const QPointF middle = QRectF(capture->rect()).center();
    sendPress(capture, middle);
    sendRelease(capture, middle);
    drainEvents();
    view.finishSlide();
    ASSERT_EQ(view.tab(), PreferenceTab::capture);
    const QImage generalShown = general->grab().toImage();
    const QImage captureShown = capture->grab().toImage();

    // The same buttons with no focus anywhere.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_EQ(generalShown, general->grab().toImage()) << "a ring stays on General";
    EXPECT_EQ(captureShown, capture->grab().toImage());

    // The keyboard's focus is marked: Tab from the selected tab moves the focus and its ring on.
    QApplication::setActiveWindow(window);
    capture->setFocus(Qt::MouseFocusReason);
    const QImage plain = capture->grab().toImage();
    ASSERT_TRUE(capture->hasFocus());
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(capture, &tab);
    drainEvents();
    ASSERT_TRUE(general->hasFocus());
    EXPECT_TRUE(general->showsFocusRing());
    EXPECT_FALSE(capture->showsFocusRing());
    EXPECT_EQ(capture->grab().toImage(), plain);
    EXPECT_NE(general->grab().toImage(), generalShown) << "no ring where the keyboard went";
}

} // namespace
} // namespace vintrel::testing
