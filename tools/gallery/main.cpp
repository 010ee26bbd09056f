// Shows every component of the design system, light on the left and dark on the right.
// With `--render <file.png>` it lets the entrance animations finish, saves the window and quits.
// With `--panel` it shows the tray panel instead, with its "More" group open and one row under
// the pointer.

#include "App/AppModel.h"
#include "Design/Confetti/ConfettiEmitterView.h"
#include "Design/Controls/DesignText.h"
#include "Design/Controls/PeltoAnimatedGrantMark.h"
#include "Design/Controls/PeltoAnimatedGrantRow.h"
#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoChromeMenuLabel.h"
#include "Design/Controls/PeltoGlassPermissionCard.h"
#include "Design/Controls/PeltoGlassToggleCard.h"
#include "Design/Controls/PeltoGrantedBadge.h"
#include "Design/Controls/PeltoIconSegment.h"
#include "Design/Controls/PeltoIconWell.h"
#include "Design/Controls/PeltoRatingPips.h"
#include "Design/Controls/PeltoToolChip.h"
#include "Design/SettingsKit/PeltoSettingsBlock.h"
#include "Design/SettingsKit/PeltoSettingsCallout.h"
#include "Design/SettingsKit/PeltoSettingsNote.h"
#include "Design/SettingsKit/PeltoSettingsRow.h"
#include "Design/SettingsKit/PeltoSettingsSection.h"
#include "Design/SettingsKit/PeltoSettingsToggleRow.h"
#include "Design/Surfaces/PeltoAmbientBackground.h"
#include "Design/Surfaces/PeltoChromeBar.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/DesignFont.h"
#include "Design/Tokens/PeltoAppIcon.h"
#include "MenuBar/MenuBarRow.h"
#include "MenuBar/MenuBarView.h"
#include "MenuBar/MenuPanelSurface.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace vintrel;

namespace {

// Builds the small section heading used throughout the gallery: the text is upper-cased and set at
// 11 pt demi-bold with 0.35 px extra letter spacing in the tertiary tone. The widget is returned
// without a parent and is owned by whatever widget its layout is later installed on.
DesignText *caption(const QString &text)
{
    QFont font = designFont::system(11, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.35);
    return new DesignText(text.toUpper(), font, DesignText::Tone::tertiary);
}

// Returns a horizontal layout with zero margins so that rows line up with the captions above them.
// Most rows use the default 10 px gap, and marks() passes 14.
QHBoxLayout *row(int spacing = 10)
{
    auto *layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Assembles a sample toolbar: seven tool chips, a three-way icon segment and three menu labels.
// The trailing stretch keeps every control packed to the left at any window width.
QWidget *chromeBar()
{
    auto *bar = new PeltoChromeBar;
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(4);
    const char *tools[] = {"arrow.up.right", "rectangle", "circle",   "scribble",
                           "textformat",     "1.circle",  "eye.slash"};
    // Only the first chip ("arrow.up.right") is shown selected. The flag drops to false after the
    // first pass, so every other chip stays unselected.
    bool first = true;
    for (const char *tool : tools) {
        auto *chip = new PeltoToolChip(QString::fromLatin1(tool));
        chip->setSelected(first);
        first = false;
        layout->addWidget(chip);
    }
    layout->addSpacing(8);
    auto *segment =
        new PeltoIconSegment(QStringLiteral("Fill"), {{0, QStringLiteral("square")},
                                                      {1, QStringLiteral("square.fill")},
                                                      {2, QStringLiteral("circle")}});
    // Picks the entry keyed 1, "square.fill". Here the keys match the positions, so it is also the
    // second entry.
    segment->setSelection(1);
    layout->addWidget(segment);
    layout->addSpacing(6);
    layout->addWidget(
        new PeltoChromeMenuLabel(QStringLiteral("line.diagonal"), QStringLiteral("4")));
    // The three labels cover icon plus text, text only with no icon, and the default-constructed
    // form.
    layout->addWidget(new PeltoChromeMenuLabel(std::nullopt, QStringLiteral("12 pt")));
    layout->addWidget(new PeltoChromeMenuLabel());
    layout->addStretch(1);
    return bar;
}

// Shows the four button styles twice with the same titles: enabled in the first row and disabled
// in the second. This lets the two states be compared column by column.
QLayout *buttons()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    auto *enabled = row();
    enabled->addWidget(PeltoButton::make<PeltoPrimaryButtonStyle>(QStringLiteral("Continue")));
    enabled->addWidget(PeltoButton::make<PeltoSecondaryButtonStyle>(QStringLiteral("Not Now")));
    enabled->addWidget(PeltoButton::make<PeltoGhostButtonStyle>(QStringLiteral("Skip")));
    enabled->addWidget(PeltoButton::make<PeltoCompactButtonStyle>(QStringLiteral("Choose…")));
    enabled->addStretch(1);
    column->addLayout(enabled);
    auto *disabled = row();
    // All four buttons are created while the braced list is built, before the loop runs. Each one
    // is then disabled before it is added to the row.
    for (PeltoButton *button :
         {PeltoButton::make<PeltoPrimaryButtonStyle>(QStringLiteral("Continue")),
          PeltoButton::make<PeltoSecondaryButtonStyle>(QStringLiteral("Not Now")),
          PeltoButton::make<PeltoGhostButtonStyle>(QStringLiteral("Skip")),
          PeltoButton::make<PeltoCompactButtonStyle>(QStringLiteral("Choose…"))}) {
        button->setEnabled(false);
        disabled->addWidget(button);
    }
    // The "disabled" caption follows the buttons and is centred vertically in the row instead of
    // sitting at the top.
    disabled->addWidget(caption(QStringLiteral("disabled")), 0, Qt::AlignVCenter);
    disabled->addStretch(1);
    column->addLayout(disabled);
    return column;
}

QLayout *marks()
{
    auto *layout = row(14);
    layout->addWidget(new PeltoIconWell(QStringLiteral("camera.aperture")));
    layout->addWidget(new PeltoIconWell(QStringLiteral("keyboard")));
    layout->addWidget(new PeltoAnimatedGrantMark(PeltoAnimatedGrantMark::Size::compact));
    layout->addWidget(new PeltoAnimatedGrantMark(PeltoAnimatedGrantMark::Size::large));
    layout->addWidget(new PeltoGrantedBadge, 0, Qt::AlignVCenter);
    auto *icon = new QLabel;
    // The application icon is drawn at a fixed 52×52 pixmap, independent of the row height.
    icon->setPixmap(PeltoAppIcon::image().pixmap(QSize(52, 52)));
    layout->addWidget(icon);
    auto *pips = new QVBoxLayout;
    pips->setSpacing(6);
    // Three rating values, including zero, are stacked in one column beside the other marks.
    pips->addWidget(new PeltoRatingPips(3));
    pips->addWidget(new PeltoRatingPips(5));
    pips->addWidget(new PeltoRatingPips(0));
    layout->addLayout(pips);
    layout->addStretch(1);
    return layout;
}

// Fills one settings section with a title and explanatory text. It holds two toggle rows built
// with different final flags, a row whose trailing control is a compact button, and a closing
// note.
QWidget *settingsSection()
{
    auto *section = new PeltoSettingsSection(QStringLiteral("Saving"),
                                             QStringLiteral("Captures are saved as PNG unless "
                                                            "another format is chosen."));
    section->addRow(new PeltoSettingsToggleRow(QStringLiteral("Copy to clipboard"),
                                               QStringLiteral("After every capture"), true, true));
    section->addRow(new PeltoSettingsRow(
        QStringLiteral("Save folder"), std::nullopt, true,
        PeltoButton::make<PeltoCompactButtonStyle>(QStringLiteral("Choose…"))));
    section->addRow(
        new PeltoSettingsToggleRow(QStringLiteral("Play sound"), std::nullopt, true, false));
    section->addRow(new PeltoSettingsNote(QStringLiteral("Shortcuts work in every application.")));
    return section;
}

// A block whose header carries a granted badge. Its body is a plain widget with 14/10 px margins
// holding a "Speed" label on the left and four rating pips pushed to the right by a stretch.
QWidget *settingsBlock()
{
    auto *block = new PeltoSettingsBlock(
        QStringLiteral("On-device model"),
        QStringLiteral("Runs on this computer, nothing leaves it."), new PeltoGrantedBadge);
    auto *speed = new QWidget;
    auto *layout = new QHBoxLayout(speed);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(new DesignText(QStringLiteral("Speed"), designFont::system(13, QFont::Medium),
                                     DesignText::Tone::primary));
    layout->addStretch(1);
    layout->addWidget(new PeltoRatingPips(4));
    block->addContent(speed);
    return block;
}

// Builds one full gallery column on an ambient background and attaches the given colour scheme to
// that background, which parents everything in the column. main() calls this once for light and
// once for dark, so every component appears twice.
QWidget *column(ColorScheme scheme)
{
    auto *background = new PeltoAmbientBackground;
    designContext::setScheme(background, scheme);
    auto *layout = new QVBoxLayout(background);
    layout->setContentsMargins(28, 24, 28, 28);
    layout->setSpacing(12);
    layout->addWidget(new DesignText(
        scheme == ColorScheme::dark ? QStringLiteral("Dark") : QStringLiteral("Light"),
        designFont::system(20, QFont::Bold), DesignText::Tone::primary));
    layout->addWidget(caption(QStringLiteral("chrome bar · tool chips · icon segment · menus")));
    layout->addWidget(chromeBar());
    layout->addWidget(caption(QStringLiteral("buttons")));
    layout->addLayout(buttons());
    layout->addWidget(caption(QStringLiteral("icon wells · grant marks · badge · icon · pips")));
    layout->addLayout(marks());
    layout->addWidget(caption(QStringLiteral("cards")));
    layout->addWidget(new PeltoGlassToggleCard(
        QStringLiteral("Show capture thumbnail"),
        QStringLiteral("A small preview floats in the corner after each capture, ready to "
                       "drag, edit or dismiss."),
        QStringLiteral("sparkles"), true));
    layout->addWidget(new PeltoGlassPermissionCard(
        QStringLiteral("Screen Recording"),
        QStringLiteral("Needed to capture the contents of your screen."), QStringLiteral("display"),
        false, [] {}));
    auto *granted = new PeltoGlassPermissionCard(
        QStringLiteral("Accessibility"),
        QStringLiteral("Lets scrolling capture scroll the window under the pointer."),
        QStringLiteral("hand.raised"), true, [] {});
    layout->addWidget(granted);
    layout->addWidget(caption(QStringLiteral("settings kit")));
    layout->addWidget(settingsSection());
    layout->addWidget(new PeltoSettingsCallout(
        QStringLiteral("Language pair missing"),
        QStringLiteral("Install a translation pair to translate without the network.")));
    layout->addWidget(settingsBlock());
    layout->addWidget(caption(QStringLiteral("confetti")));
    auto *confettiCard = new PeltoGlassSurface(PeltoGlassMetrics::insetRadius);
    // The fixed 150 px height gives the confetti view a bounded area, since it adds nothing to the
    // layout's size.
    confettiCard->setFixedHeight(150);
    auto *confettiLayout = new QVBoxLayout(confettiCard);
    confettiLayout->setContentsMargins(0, 0, 0, 0);
    // The manual clock makes the emitter move only when advance() is called. The second argument
    // is 7 plus the scheme's enum value, so it differs between the two columns.
    auto *confetti = new ConfettiEmitterView(ConfettiEmitterView::Clock::manual, 7 + int(scheme));
    confettiLayout->addWidget(confetti);
    layout->addWidget(confettiCard);
    layout->addStretch(1);
    // A zero-delay timer runs this single 0.22 step on the event loop's first pass, after main()
    // has sized and shown the window. The resulting frame stays fixed for the rest of the run.
    QTimer::singleShot(0, confetti, [confetti] { confetti->advance(0.22); });
    return background;
}

// Hosts the real tray panel inside the gallery. Passing Qt::Widget makes the surface an ordinary
// child instead of a separate window, so both schemes sit side by side. Both columns are built on
// the same AppModel::shared() instance.
QWidget *panelColumn(ColorScheme scheme)
{
    auto *background = new PeltoAmbientBackground;
    designContext::setScheme(background, scheme);
    auto *layout = new QVBoxLayout(background);
    layout->setContentsMargins(40, 40, 40, 40);
    auto *surface = new MenuPanelSurface(Qt::Widget);
    auto *inside = new QVBoxLayout(surface);
    inside->setContentsMargins(0, 0, 0, 0);
    auto *view = new MenuBarView(AppModel::shared());
    inside->addWidget(view);
    layout->addWidget(surface, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch(1);
    // row() can return null, and then the click is skipped. A successful click opens the "More"
    // group before the window is first shown.
    if (MenuBarRow *more = view->row(QStringLiteral("More")))
        more->click();
    if (MenuBarRow *row = view->row(QStringLiteral("Capture Screen"))) {
        // A synthetic enter event puts the "Capture Screen" row in its hovered state without a
        // real pointer. The local, scene and global positions are all (10, 10).
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(row, &enter);
    }
    return background;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vintrel Gallery"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption render(QStringLiteral("render"),
                                    QStringLiteral("Save the gallery to <file> and quit."),
                                    QStringLiteral("file"));
    parser.addOption(render);
    const QCommandLineOption panel(
        QStringLiteral("panel"), QStringLiteral("Show the tray panel instead of the components."));
    parser.addOption(panel);
    parser.process(app);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vintrel design gallery"));
    window.setWindowIcon(PeltoAppIcon::image());
    auto *layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A single flag picks the builder for both columns, so a window never mixes panels with
    // components.
    const bool panels = parser.isSet(panel);
    layout->addWidget(panels ? panelColumn(ColorScheme::light) : column(ColorScheme::light));
    layout->addWidget(panels ? panelColumn(ColorScheme::dark) : column(ColorScheme::dark));
    // Wrapped texts make the height depend on the width: ask the layout for the height at the
    // gallery's width instead of the unwrapped size hint.
    const int width = panels ? 760 : 1280;
    // If nothing in the layout wraps, the window instead takes the height of its minimum size
    // hint.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : window.minimumSizeHint().height();
    window.resize(width, height);
    window.show();

    // Without --render the gallery stays open as a normal interactive window.
    if (!parser.isSet(render))
        return app.exec();

    const QString target = parser.value(render);
    // The status starts as failure, so if the event loop ends before the timer fires (for example,
    // the window is closed early), main() returns 1.
    int status = 1;
    // Let the grant marks and row finish their entrance before taking the picture.
    QTimer::singleShot(1400, &app, [&] {
        // grab() paints the window into a pixmap. Passing "PNG" fixes the format whatever
        // extension the target file has.
        const bool saved = window.grab().save(target, "PNG");
        if (!saved)
            std::fprintf(stderr, "Could not save %s\n", qPrintable(target));
        // The lambda writes status through a reference. This is sound because main()'s locals
        // outlive app.exec(), which only returns after quit().
        status = saved ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
