// The states a user must tell apart, and the edges of controls, as a real X server shows them
// in the desktop's light and dark appearance: each measured against what it is drawn on.

#include "DesktopOnScreen.h"

#include "Design/Controls/PeltoIconSegment.h"
#include "Design/Controls/PeltoSwitch.h"
#include "Design/Controls/PeltoToolChip.h"
#include "Editor/InkPaletteView.h"
#include "Editor/InkWellButton.h"
#include "Editor/InstrumentsBar.h"
#include "Markup/HexColor.h"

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
        auto *fills = view->findChild<PeltoIconSegment *>(QStringLiteral("shapeFill"));
        if (!tool || !toggle || !fills)
            return ADD_FAILURE() << "no selected tool, hand-drawn toggle or shape fills", states;
        const QImage shown = onScreen(*window);
        save(shown, QStringLiteral("editor"));
        states.push_back(glyphOnFill(QStringLiteral("selected tool"), shown, *tool));
        states.push_back(glyphOnFill(QStringLiteral("hand-drawn toggle, on"), shown, *toggle));
        for (int item = 0; fills->itemRect(item).right() < fills->width(); ++item) {
            if (fills->emphasis(item) >= 1)
                states.push_back(glyphOnFill(QStringLiteral("chosen shape fill"), shown, *fills,
                                             fills->itemRect(item)));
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

        // The well's chip of an ink like its plate, in either scheme: its edge against the plate.
        for (const char *hex : {"#1C1C1E", "#F2EDE4"}) {
            view->setInk(QColor(QLatin1String(hex)));
            const QImage strip = onScreen(*window);
            save(strip, QStringLiteral("ink well %1").arg(QLatin1String(hex)));
            const QRect chip = inWindow(*well, well->rect().adjusted(3, 3, -3, -3));
            const QColor plate = around(strip, chip, 2);
            states.push_back({QStringLiteral("ink well %1 edge").arg(QLatin1String(hex)),
                              standingOut(strip, chip.adjusted(-1, -1, 1, 1), plate), plate});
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
        for (ShownState &state : switchStates())
            states.push_back(std::move(state));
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

} // namespace
} // namespace vintrel::testing
