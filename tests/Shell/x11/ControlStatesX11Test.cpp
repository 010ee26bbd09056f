// The states a user must tell apart, and the edges of controls, as a real X server shows them
// in the desktop's light and dark appearance: each measured against what it is drawn on.

#include "DesktopOnScreen.h"

#include "Design/Controls/PeltoIconSegment.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Design/Controls/PeltoToolChip.h"
#include "Editor/BackdropFillKindList.h"
#include "Editor/BackdropPanel.h"
#include "Editor/EditorToolbar.h"
#include "Editor/InkPaletteView.h"
#include "Editor/InkWellButton.h"
#include "Editor/InstrumentsBar.h"
#include "Editor/ToolbarReadouts.h"
#include "Markup/HexColor.h"
#include "MenuBar/PopoverActionButton.h"
#include "Preferences/PermissionSetupPage.h"

namespace vintrel::testing {
namespace {

// One state as the screen shows it: its colour, and the colour around it or under it.
struct ShownState {
    QString name;
    QColor state;
    QColor against;

    double ratio() const { return contrastRatio(state, against); }
};

// Of the pixels of `area` (in `shown`), the one that stands out most from `against`.
QColor standingOut(const QImage &shown, const QRect &area, const QColor &against)
{
    QColor best = against;
    const QRect inside = area.intersected(shown.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            if (contrastRatio(pixel, against) > contrastRatio(best, against))
                best = pixel;
        }
    }
    return best;
}

// The colour most of the band `margin` wide around `area` shows.
QColor around(const QImage &shown, const QRect &area, int margin)
{
    const QRect outer = area.adjusted(-margin, -margin, margin, margin).intersected(shown.rect());
    std::vector<QRgb> pixels;
    for (int y = outer.top(); y <= outer.bottom(); ++y) {
        for (int x = outer.left(); x <= outer.right(); ++x) {
            if (!area.contains(x, y))
                pixels.push_back(shown.pixel(x, y));
        }
    }
    QImage row(int(pixels.size()), 1, QImage::Format_RGB32);
    std::copy(pixels.begin(), pixels.end(), reinterpret_cast<QRgb *>(row.bits()));
    return dominantColor(row, row.rect());
}

// `widget`'s area in the coordinates of its window.
QRect inWindow(const QWidget &widget, const QRect &area)
{
    return QRect(widget.mapTo(widget.window(), area.topLeft()), area.size());
}

// A glyph on a control's fill: the fill is what most of the control shows, the glyph what
// stands out most from it.
ShownState glyphOnFill(const QString &name, const QImage &shown, const QWidget &control,
                       std::optional<QRect> part = std::nullopt)
{
    const QRect area = inWindow(control, part.value_or(control.rect()).adjusted(2, 2, -2, -2));
    const QColor fill = dominantColor(shown, area);
    return {name, standingOut(shown, area, fill), fill};
}

class ControlStates : public DesktopOnScreen {
protected:
    // The editor's selected tool (the rectangle), its hand-drawn ink toggle switched on, the
    // chosen fill of its shapes, the swatches of its ink palette, and its colour well holding
    // an ink like its plate.
    std::vector<ShownState> editorStates()
    {
        std::vector<ShownState> states;
        QWidget *window = editor();
        EditorView *view = m_views->editor().view();
        if (!window || !view)
            return ADD_FAILURE() << "no editor", states;
        view->chooseTool(EditorTool::rectangle);
        // A red ink: the swatches that could match their panel, black and cream, show unselected.
        view->setInk(QColor(0xFE, 0x00, 0x00));
        if (!view->handDrawn())
            view->toggleHandDrawn();
        drainEvents();
        InstrumentButton *tool = nullptr;
        for (InstrumentButton *button : view->findChildren<InstrumentButton *>())
            tool = button->isSelected() ? button : tool;
        auto *toggle = view->findChild<PeltoToolChip *>(QStringLiteral("handDrawnToggle"));
        // The rectangle's strip: its fill, corners and line style.
        const QList<PeltoIconSegment *> segments = view->findChildren<PeltoIconSegment *>();
        if (!tool || !toggle || segments.size() < 3)
            return ADD_FAILURE() << "no selected tool, hand-drawn toggle or rectangle's strip",
                   states;
        const QImage shown = onScreen(*window);
        save(shown, QStringLiteral("editor"));
        states.push_back(glyphOnFill(QStringLiteral("selected tool"), shown, *tool));
        states.push_back(glyphOnFill(QStringLiteral("hand-drawn toggle, on"), shown, *toggle));
        for (PeltoIconSegment *segment : segments) {
            for (int item = 0; segment->itemRect(item).right() < segment->width(); ++item) {
                if (segment->emphasis(item) >= 1)
                    states.push_back(glyphOnFill(QStringLiteral("chosen %1").arg(segment->label()),
                                                 shown, *segment, segment->itemRect(item)));
            }
        }

        auto *well = view->findChild<InkWellButton *>();
        if (!well)
            return ADD_FAILURE() << "no ink well", states;
        well->click();
        QWidget *popover = well->popover();
        const QImage palette = onScreen(*popover);
        save(palette, QStringLiteral("ink palette"));
        const QColor behind = dominantColor(palette, palette.rect());
        for (InkSwatchButton *swatch : well->palette()->findChildren<InkSwatchButton *>()) {
            // The swatch up to just outside its edge: what stands out most there from the
            // panel, its colour or the outline it has where that colour does not.
            const QPoint centre = swatch->mapTo(popover, swatch->rect().center());
            QRect edge(0, 0, 39, 39);
            edge.moveCenter(centre);
            states.push_back({QStringLiteral("swatch %1 edge").arg(peltoHex(swatch->color())),
                              standingOut(palette, edge, behind), behind});
        }
        well->popover()->dismiss();

        // The well's chip and the toolbar's colour dot of an ink like what they stand on, dark
        // or pale: their edges against their plate and the bar around them. The dot shows the
        // ink while the pointer is off the picture.
        auto *readout = view->toolbar()->colorReadout();
        for (const char *hex : {"#1C1C1E", "#F2EDE4", "#FFD60A", "#64D2FF"}) {
            const QString ink = QLatin1String(hex);
            view->setInk(QColor(ink));
            drainEvents();
            const QImage strip = onScreen(*window);
            save(strip, QStringLiteral("ink well %1").arg(ink));
            const QRect chip = inWindow(*well, well->rect().adjusted(3, 3, -3, -3));
            const QColor plate = around(strip, chip, 2);
            const QColor bar = around(strip, inWindow(*well, well->rect()), 3);
            const QColor edge = standingOut(strip, chip.adjusted(-1, -1, 1, 1), plate);
            states.push_back(
                {QStringLiteral("ink well %1 edge on its plate").arg(ink), edge, plate});
            states.push_back({QStringLiteral("ink well %1 edge on the strip").arg(ink), edge, bar});
            const QRect dot = inWindow(*readout, QRect(0, readout->height() / 2 - 8, 16, 16));
            const QColor toolbar = around(strip, dot, 3);
            states.push_back({QStringLiteral("colour readout %1 dot").arg(ink),
                              standingOut(strip, dot, toolbar), toolbar});
        }
        return states;
    }

    // The Backdrop panel's chosen background kind: its tick on the row's fill.
    std::vector<ShownState> backdropStates()
    {
        editor();
        EditorView *view = m_views->editor().view();
        if (!view)
            return ADD_FAILURE() << "no editor", std::vector<ShownState>{};
        view->openBackdrop();
        drainEvents();
        auto *panel = view->backdropPopover()
                          ? view->backdropPopover()->findChild<BackdropPanel *>()
                          : nullptr;
        if (!panel)
            return ADD_FAILURE() << "no Backdrop panel", std::vector<ShownState>{};
        QWidget &popover = *view->backdropPopover();
        const QImage shown = onScreen(popover);
        save(shown, QStringLiteral("backdrop"));
        QAbstractButton *row = panel->fillKindList()->row(model().frameStyle().fill);
        // The tick stands at the row's trailing end, 12 in.
        const QRect tick(row->width() - 12 - 15, 0, 17, row->height());
        return {glyphOnFill(QStringLiteral("chosen background kind's tick"), shown, *row, tick)};
    }

    // The thumbnail panel's action glyphs on it, for captures of whole screens and a small one:
    // the panel's width, and so where its glyphs fall on the pixels, follows the capture's.
    std::vector<ShownState> popoverStates()
    {
        std::vector<ShownState> states;
        for (const QSize size : {QSize(1920, 1080), QSize(1280, 800), QSize(640, 400)}) {
            QImage bitmap(size, QImage::Format_ARGB32_Premultiplied);
            bitmap.fill(QColor(90, 140, 200));
            ThumbnailPanel *panel = popover(Image::fromQImage(bitmap, 1));
            auto *view = panel ? panel->findChild<CapturePopoverView *>() : nullptr;
            if (!view)
                return ADD_FAILURE() << "no thumbnail panel", states;
            const QImage shown = onScreen(*panel);
            const QString capture = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            save(shown, QStringLiteral("thumbnail panel %1").arg(capture));
            for (PopoverActionButton *button : view->buttons())
                states.push_back(glyphOnFill(QStringLiteral("thumbnail panel's %1 (%2 capture)")
                                                 .arg(button->accessibleName(), capture),
                                             shown, *button));
            m_popover->dismiss();
            drainEvents();
        }
        return states;
    }

    // The switches where switches stand (Settings' rows, the setup's cards, the Backdrop
    // panel's cards), one of each state shown: the track against what is around it, the knob
    // on the track. Settings shows both states.
    std::vector<ShownState> switchStates()
    {
        std::vector<ShownState> states;
        const std::vector<std::pair<QString, std::function<QWidget *()>>> places = {
            {QStringLiteral("Settings"), [this] { return settingsPane(PreferenceTab::general); }},
            {QStringLiteral("setup"), [this] { return setupPage(SetupPage::almostReady); }},
            {QStringLiteral("Backdrop panel"),
             [this]() -> QWidget * {
                 editor();
                 EditorView *view = m_views->editor().view();
                 if (!view)
                     return nullptr;
                 view->openBackdrop();
                 drainEvents();
                 return view->backdropPopover();
             }},
        };
        for (const auto &[place, open] : places) {
            QWidget *window = open();
            if (!window) {
                ADD_FAILURE() << "no " << place.toStdString();
                continue;
            }
            const QImage shown = onScreen(*window);
            save(shown, place);
            std::map<bool, PeltoSwitch *> found;
            for (PeltoSwitch *toggle : window->findChildren<PeltoSwitch *>()) {
                if (toggle->isVisible() && toggle->isEnabled())
                    found.emplace(toggle->isChecked(), toggle);
            }
            if (place == QLatin1String("Settings") && found.size() < 2)
                ADD_FAILURE() << "Settings shows no switch on and one off";
            for (const auto &[on, toggle] : found) {
                const int side = toggle->height();
                // The knob lies at one end, the bare track shows at the other.
                const QRect knob(on ? toggle->width() - side : 0, 0, side, side);
                const QRect bare(on ? 0 : toggle->width() - side, 0, side, side);
                const QColor track =
                    dominantColor(shown, inWindow(*toggle, bare.adjusted(4, 5, -4, -5)));
                const QColor knobFill =
                    dominantColor(shown, inWindow(*toggle, knob.adjusted(5, 5, -5, -5)));
                const QString state =
                    QStringLiteral("%1, switch %2")
                        .arg(place, on ? QStringLiteral("on") : QStringLiteral("off"));
                states.push_back({state + QStringLiteral(": track on what is around it"), track,
                                  around(shown, inWindow(*toggle, toggle->rect()), 4)});
                states.push_back({state + QStringLiteral(": knob on the track"), knobFill, track});
            }
            closeAll();
        }
        return states;
    }

    void save(const QImage &picture, const QString &name) const
    {
        if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty())
            picture.save(
                QString::fromLocal8Bit(dir) +
                QStringLiteral("/states-%1-%2.png").arg(QString::fromLatin1(m_scheme), name));
    }

    const char *m_scheme = "";
};

TEST_F(ControlStates, StatesAndEdgesReachThreeToOneAgainstWhatTheyAreDrawnOn)
{
    QStringList table;
    QStringList faults;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        m_scheme = schemeName(scheme);
        startDesktop(scheme);
        parkPointer();
        std::vector<ShownState> states = editorStates();
        closeAll();
        const std::vector<std::function<std::vector<ShownState>()>> places = {
            [this] { return backdropStates(); },
            [this] { return popoverStates(); },
            [this] { return switchStates(); },
        };
        for (const auto &statesOf : places) {
            for (ShownState &state : statesOf())
                states.push_back(std::move(state));
            closeAll();
        }
        for (const ShownState &state : states) {
            const QString line = QStringLiteral("%1 (%2): %3 on %4 = %5:1")
                                     .arg(state.name, QString::fromLatin1(m_scheme),
                                          state.state.name(), state.against.name())
                                     .arg(state.ratio(), 0, 'f', 2);
            table << line;
            if (state.ratio() < 3.0)
                faults << line;
        }
    }
    if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty()) {
        QFile file(QString::fromLocal8Bit(dir) + QStringLiteral("/states.txt"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write(table.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A button that cannot be pressed reads so in either scheme: its label stands out from its
// fill by less than 3:1, where the enabled button's reaches 4.5:1. The setup's Next waits for
// what the X server lacks.
TEST_F(ControlStates, ADisabledButtonReadsAsOneInEitherScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        m_scheme = schemeName(scheme);
        SCOPED_TRACE(m_scheme);
        startDesktop(scheme);
        parkPointer();
        m_display->accessAnswer = {false, QStringLiteral("untrusted")};
        QWidget *window = setupPage(SetupPage::permissions);
        ASSERT_TRUE(window);
        // A window shown again reads the X server on its next look.
        m_scheduler->advance(PermissionSetupPage::pollSeconds);
        drainEvents();
        auto *next = window->findChild<QAbstractButton *>(QStringLiteral("next"));
        ASSERT_TRUE(next);
        ASSERT_FALSE(next->isEnabled());
        QImage shown = onScreen(*window);
        save(shown, QStringLiteral("setup, Next disabled"));
        const ShownState disabled = glyphOnFill(QStringLiteral("disabled"), shown, *next);

        m_display->accessAnswer = {true, QString()};
        m_scheduler->advance(PermissionSetupPage::pollSeconds);
        drainEvents();
        ASSERT_TRUE(next->isEnabled());
        shown = onScreen(*window);
        save(shown, QStringLiteral("setup, Next enabled"));
        const ShownState enabled = glyphOnFill(QStringLiteral("enabled"), shown, *next);

        EXPECT_GE(enabled.ratio(), 4.5)
            << enabled.state.name().toStdString() << " on " << enabled.against.name().toStdString();
        EXPECT_LT(disabled.ratio(), 3.0) << disabled.state.name().toStdString() << " on "
                                         << disabled.against.name().toStdString();
        closeAll();
    }
}

} // namespace
} // namespace vintrel::testing
