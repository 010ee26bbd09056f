// The program's windows on a real X server in the desktop's light and dark appearance, as the
// desktop portal states it on the session bus and as it switches it while they are open: every
// text read back from the screen, its colour against the colour drawn behind it.

#include "DesktopOnScreen.h"

#include "Design/Controls/PeltoButton.h"
#include "Design/Controls/PeltoGrantedBadge.h"
#include "MenuBar/MenuBarRow.h"
#include "Platform/XcbConnection.h"
#include "support/X11Input.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <cmath>
#include <map>

namespace vintrel::testing {
namespace {

// One text as the screen shows it.
struct ShownText {
    QString widget;
    QColor text;
    QColor behind;
    double needed;

    double ratio() const { return contrastRatio(text, behind); }
};

// Large text (18 points, or 14 bold, as the web's guidelines count them: 24 and 18.7 pixels)
// needs 3:1; other text 4.5:1.
double neededFor(const QFont &font)
{
    const int pixels = QFontInfo(font).pixelSize();
    return pixels >= 24 || (pixels >= 19 && font.weight() >= QFont::Bold) ? 3.0 : 4.5;
}

// Where `widget` draws its text, in its own coordinates, and the contrast it must reach; nothing
// for a widget without text or a disabled one (its text recedes on purpose).
std::optional<std::pair<QRect, double>> textArea(const QWidget &widget)
{
    if (!widget.isEnabled())
        return std::nullopt;
    // A glyph alone (an emoji, an arrow) is a picture, drawn in its own colours.
    const auto pictureOnly = [](const QString &text) {
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    };
    if (const auto *text = qobject_cast<const DesignText *>(&widget)) {
        if (pictureOnly(text->text()) || text->opacity() < 0.99)
            return std::nullopt;
        return std::pair(widget.rect(), neededFor(widget.font()));
    }
    if (const auto *button = qobject_cast<const PeltoButton *>(&widget)) {
        if (pictureOnly(button->text()))
            return std::nullopt;
        const ButtonLook look = button->currentLook();
        const QFontMetrics metrics(look.font);
        QRect label(0, 0, metrics.horizontalAdvance(button->text()), metrics.height());
        label.moveCenter(widget.rect().center());
        return std::pair(label, neededFor(look.font));
    }
    if (dynamic_cast<const PeltoGrantedBadge *>(&widget))
        return std::pair(widget.rect(), neededFor(widget.font()));
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        if (pictureOnly(label->text()) || !label->pixmap().isNull())
            return std::nullopt;
        return std::pair(label->contentsRect(), neededFor(label->font()));
    }
    if (const auto *box = qobject_cast<const QAbstractButton *>(&widget);
        box && (qobject_cast<const QCheckBox *>(box) || qobject_cast<const QRadioButton *>(box))) {
        if (pictureOnly(box->text()))
            return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(box);
        const QStyle::SubElement contents = qobject_cast<const QCheckBox *>(box)
                                                ? QStyle::SE_CheckBoxContents
                                                : QStyle::SE_RadioButtonContents;
        return std::pair(box->style()->subElementRect(contents, &option, box),
                         neededFor(box->font()));
    }
    // A row of the panel: its title, symbol and shortcut; on the accent under the pointer.
    if (const auto *row = qobject_cast<const MenuBarRow *>(&widget))
        return std::pair(row->rect(), 4.5);
    if (const auto *push = qobject_cast<const QPushButton *>(&widget)) {
        if (pictureOnly(push->text()))
            return std::nullopt;
        // Inside the button's edge, which is no text.
        return std::pair(push->rect().adjusted(3, 3, -3, -3), neededFor(push->font()));
    }
    if (const auto *popUp = qobject_cast<const QComboBox *>(&widget)) {
        if (pictureOnly(popUp->currentText()))
            return std::nullopt;
        QStyleOptionComboBox option;
        option.initFrom(popUp);
        return std::pair(popUp->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                        QStyle::SC_ComboBoxEditField, popUp),
                         neededFor(popUp->font()));
    }
    if (const auto *field = qobject_cast<const QLineEdit *>(&widget)) {
        if (pictureOnly(field->text()))
            return std::nullopt;
        // The typed text from its start, clear of the field's buttons at its end.
        const QRect contents = field->contentsRect().adjusted(2, 2, -2, -2);
        const int width = field->fontMetrics().horizontalAdvance(field->text()) + 4;
        return std::pair(QRect(contents.topLeft(),
                               QSize(std::min(width, contents.width() - 28), contents.height())),
                         neededFor(field->font()));
    }
    return std::nullopt;
}

// What `area` of `shown` shows as text: its commonest colour is what the text lies on, and the
// pixel furthest from that in contrast is the text's own colour (glyph stems are drawn solid).
ShownText readText(const QImage &shown, const QRect &area, const QString &widget, double needed)
{
    const QColor behind = dominantColor(shown, area);
    QColor text = behind;
    double best = 1;
    const QRect inside = area.intersected(shown.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = shown.pixelColor(x, y);
            const double ratio = contrastRatio(pixel, behind);
            if (ratio > best) {
                best = ratio;
                text = pixel;
            }
        }
    }
    return {widget, text, behind, needed};
}

// Every text of `window` as `shown` (the window's area of the screen) shows it.
std::vector<ShownText> textsOnScreen(QWidget &window, const QImage &shown)
{
    std::vector<ShownText> texts;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->window() != &window || !widget->isVisibleTo(&window))
            continue;
        const auto area = textArea(*widget);
        if (!area || area->first.isEmpty())
            continue;
        const QRect place(widget->mapTo(&window, area->first.topLeft()), area->first.size());
        // Only a text wholly in the window's visible part: not scrolled away or cut by an
        // ancestor's edge.
        QRect visible = place;
        for (QWidget *up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
            visible &= QRect(up->mapTo(&window, QPoint(0, 0)), up->size());
        if (visible != place)
            continue;
        texts.push_back(readText(shown, visible, describe(*widget), area->second));
    }
    return texts;
}

// The colour distance, channel by channel, that still counts as the same colour on screen.
bool sameColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

class AppearanceOnScreen : public DesktopOnScreen {
protected:
    // The program's scenes, and those only a pointer on the screen shows.
    std::vector<std::pair<QString, std::function<QWidget *()>>> scenesOnScreen()
    {
        auto all = scenes();
        all.emplace_back(QStringLiteral("Tray panel, a row under the pointer"),
                         [this]() -> QWidget * {
                             QWidget *panel = openScene(QStringLiteral("Tray panel"));
                             auto *row = panel ? panel->findChild<MenuBarRow *>() : nullptr;
                             if (!row)
                                 return panel;
                             onScreen(*panel);
                             QCursor::setPos(row->mapToGlobal(row->rect().center()));
                             waitFor([row] { return row->isHovered(); });
                             return panel;
                         });
        return all;
    }

    // The texts `scene` shows in the desktop's present scheme, read from the screen.
    std::vector<ShownText> read(const QString &scene, const std::function<QWidget *()> &open,
                                const QString &label)
    {
        parkPointer();
        QWidget *window = open();
        if (!window) {
            ADD_FAILURE() << scene.toStdString() << " opened no window";
            return {};
        }
        window->raise();
        const QImage shown = onScreen(*window);
        save(shown, scene + QLatin1Char('-') + label);
        std::vector<ShownText> texts = textsOnScreen(*window, shown);
        // A page taller than its window is read at its end too.
        for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
            QScrollBar *bar = area->verticalScrollBar();
            if (!area->isVisible() || bar->maximum() <= 0 || bar->value() == bar->maximum())
                continue;
            bar->setValue(bar->maximum());
            const QImage end = onScreen(*window);
            save(end, scene + QLatin1Char('-') + label + QStringLiteral("-end"));
            for (ShownText &text : textsOnScreen(*window, end))
                texts.push_back(std::move(text));
            // Back at the top, where the next read of the same window starts.
            bar->setValue(0);
        }
        // The note of a failed save or copy is painted on the preview: what it adds to the plain
        // popover's picture is the note.
        if (const auto name = noteOf(scene)) {
            if (const auto note = addedNote(m_pictures[label], shown))
                texts.push_back(readText(shown, *note, *name, 4.5));
        }
        if (scene == QStringLiteral("Popover"))
            m_pictures[label] = shown;
        for (ShownText &text : texts)
            text.widget.prepend(scene + QStringLiteral(": "));
        note(texts, label);
        closeAll();
        return texts;
    }

    // The name of the note `scene` shows on the thumbnail panel's preview; none for a scene
    // without one.
    static std::optional<QString> noteOf(const QString &scene)
    {
        if (scene == QStringLiteral("Popover, save failed"))
            return QStringLiteral("failed-save note");
        if (scene == QStringLiteral("Popover, copy failed"))
            return QStringLiteral("failed-copy note");
        return std::nullopt;
    }

    // For looking at every window by eye: the pictures go to that folder, and every text read
    // to readings.txt in it.
    static void save(const QImage &picture, const QString &name)
    {
        if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty())
            picture.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name +
                         QStringLiteral(".png"));
    }
    static void note(const std::vector<ShownText> &texts, const QString &label)
    {
        const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS");
        QFile file(QString::fromLocal8Bit(dir) + QStringLiteral("/readings.txt"));
        if (dir.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text))
            return;
        for (const ShownText &text : texts)
            file.write(QStringLiteral("%1 (%2): %3 on %4 = %5\n")
                           .arg(text.widget, label, text.text.name(), text.behind.name())
                           .arg(text.ratio(), 0, 'f', 2)
                           .toUtf8());
    }

    // The inside of a note that `after` adds to `before` (the same place on screen): the part of
    // what changed that is filled with the note's colour, short of its rounded ends, where the
    // text and its symbol lie; what lies behind the note and its shadow are left out.
    static std::optional<QRect> addedNote(const QImage &before, const QImage &after)
    {
        if (before.size() != after.size())
            return std::nullopt;
        std::vector<QRgb> changed;
        QRect area;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    changed.push_back(after.pixel(x, y));
                    area |= QRect(x, y, 1, 1);
                }
            }
        }
        if (changed.empty())
            return std::nullopt;
        // The commonest of the changed colours: the note's own.
        QImage row(int(changed.size()), 1, QImage::Format_RGB32);
        std::copy(changed.begin(), changed.end(), reinterpret_cast<QRgb *>(row.bits()));
        const QColor fill = dominantColor(row, row.rect());
        QRect note;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y) &&
                    sameColour(after.pixelColor(x, y), fill))
                    note |= QRect(x, y, 1, 1);
            }
        }
        const int end = std::min(note.height() / 2, 16);
        return note.adjusted(end, 2, -end, -2);
    }

    static QStringList faultsOf(const std::vector<ShownText> &texts, const QString &how)
    {
        QStringList faults;
        for (const ShownText &text : texts) {
            if (text.ratio() < text.needed)
                faults << QStringLiteral("%1 (%2): %3 on %4 = %5:1 (needs %6)")
                              .arg(text.widget, how, text.text.name(), text.behind.name())
                              .arg(text.ratio(), 0, 'f', 2)
                              .arg(text.needed);
        }
        return faults;
    }

    QStringList switchFaults(ColorScheme from);

    // The plain popover as each read shows it, to tell what a note adds.
    std::map<QString, QImage> m_pictures;
};

// What the table must have read in each scene: the texts named in complaints about these
// windows, so that none passes by being left out.
const std::map<QString, QStringList> &requiredTexts()
{
    static const std::map<QString, QStringList> required{
        {QStringLiteral("Settings general"),
         {QStringLiteral("\"Choose…\""), QStringLiteral("\"Show guide…\""),
          QStringLiteral("\"Granted\"")}},
        {QStringLiteral("Settings intelligence"),
         {QStringLiteral("\"Check Again\""), QStringLiteral("\"Change model folder\""),
          QStringLiteral("\"No local model server answers at"),
          QStringLiteral("\"Model setup and maintenance.\"")}},
        {QStringLiteral("Settings shortcuts"), {QStringLiteral("\"Restore defaults\"")}},
        {QStringLiteral("Settings translate"), {QStringLiteral("\"Test")}},
        {QStringLiteral("Settings advanced"),
         {QStringLiteral("\"Open Logs folder\""), QStringLiteral("\"Report a Problem…\"")}},
        {QStringLiteral("Settings about"), {QStringLiteral("\"Check for Updates…\"")}},
        {QStringLiteral("Setup 1"), {QStringLiteral("modelsFolder")}},
        {QStringLiteral("Setup 0"),
         {QStringLiteral("\"Access granted\""), QStringLiteral("\"Later\"")}},
        {QStringLiteral("Permission guide"), {QStringLiteral("\"Vintrel\"")}},
        {QStringLiteral("Permission guide, granted"), {QStringLiteral("\"Access granted\"")}},
        {QStringLiteral("Tray panel"), {QStringLiteral("\"Recent\"")}},
        {QStringLiteral("Tray panel, a row under the pointer"), {QStringLiteral("MenuBarRow")}},
        {QStringLiteral("Translate panel"), {QStringLiteral("subtitle")}},
        {QStringLiteral("Popover, save failed"), {QStringLiteral("failed-save note")}},
        {QStringLiteral("Popover, copy failed"), {QStringLiteral("failed-copy note")}},
        {QStringLiteral("Review"),
         {QStringLiteral("\"Demo recording\""), QStringLiteral("\"Raw capture ready\""),
          QStringLiteral("\"missing.mp4\"")}},
    };
    return required;
}

QStringList missingFrom(const std::vector<ShownText> &texts, const QString &scene)
{
    QStringList missing;
    const auto found = requiredTexts().find(scene);
    if (found == requiredTexts().end())
        return missing;
    for (const QString &wanted : found->second) {
        const bool read = std::any_of(texts.begin(), texts.end(), [&](const ShownText &text) {
            return text.widget.startsWith(scene + QStringLiteral(": ")) &&
                   text.widget.contains(wanted);
        });
        if (!read)
            missing << scene + QStringLiteral(": ") + wanted;
    }
    return missing;
}

TEST_F(AppearanceOnScreen, EveryTextOfEveryWindowReadsInEitherScheme)
{
    QStringList faults;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(schemeName(scheme));
        startDesktop(scheme);
        for (const auto &[scene, open] : scenesOnScreen()) {
            const std::vector<ShownText> texts =
                read(scene, open, QString::fromLatin1(schemeName(scheme)));
            faults << faultsOf(texts, QString::fromLatin1(schemeName(scheme)));
            faults << missingFrom(texts, scene);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// The thumbnail panel's note of a copy the clipboard refused shows as a failed save's does: in
// the failure colour, not the plain text colour of a confirmation.
TEST_F(AppearanceOnScreen, AFailedCopyOnTheThumbnailPanelShowsAsAFailure)
{
    const auto noteIn = [](const std::vector<ShownText> &texts) -> std::optional<ShownText> {
        for (const ShownText &text : texts) {
            if (text.widget.endsWith(QStringLiteral(" note")))
                return text;
        }
        return std::nullopt;
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(schemeName(scheme));
        startDesktop(scheme);
        const QString how = QString::fromLatin1(schemeName(scheme));
        std::map<QString, std::optional<ShownText>> notes;
        for (const QString &scene :
             {QStringLiteral("Popover"), QStringLiteral("Popover, save failed"),
              QStringLiteral("Popover, copy failed")}) {
            notes[scene] = noteIn(read(
                scene, [&] { return openScene(scene); }, how));
        }
        const auto &saveNote = notes[QStringLiteral("Popover, save failed")];
        const auto &copyNote = notes[QStringLiteral("Popover, copy failed")];
        ASSERT_TRUE(saveNote && copyNote) << "a note did not show";
        EXPECT_TRUE(sameColour(copyNote->text, saveNote->text))
            << "copy " << copyNote->text.name().toStdString() << ", save "
            << saveNote->text.name().toStdString();
        EXPECT_GE(copyNote->ratio(), 4.5);
    }
}

// The recording review's play button shows its picture against the button in either scheme,
// opened in it or switched to it while open: a control's picture needs 3:1.
TEST_F(AppearanceOnScreen, TheReviewsPlayButtonStandsOutInEitherScheme)
{
    const auto playGlyph = [this](const QString &how) -> std::optional<ShownText> {
        QWidget *window = openScene(QStringLiteral("Review"));
        if (!window)
            return std::nullopt;
        QToolButton *play = nullptr;
        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            if (button->isVisible() && button->toolTip() == QStringLiteral("Play"))
                play = button;
        }
        if (!play)
            return std::nullopt;
        QRect glyph(QPoint(0, 0), play->iconSize());
        glyph.moveCenter(play->mapTo(window, play->rect().center()));
        window->raise();
        const QImage shown = onScreen(*window);
        save(shown, QStringLiteral("Review play-") + how);
        return readText(shown, glyph, QStringLiteral("play button"), 3.0);
    };
    QStringList faults;
    const auto check = [&](const std::optional<ShownText> &glyph, const QString &how) {
        if (!glyph)
            faults << how + QStringLiteral(": no play button on screen");
        else
            faults << faultsOf({*glyph}, how);
    };
    startDesktop(ColorScheme::light);
    check(playGlyph(QStringLiteral("light")), QStringLiteral("light"));
    // The desktop turns dark while the review is open.
    switchDesktop(ColorScheme::dark);
    check(playGlyph(QStringLiteral("turned-dark")), QStringLiteral("light to dark"));
    closeAll();
    check(playGlyph(QStringLiteral("dark")), QStringLiteral("dark"));
    closeAll();
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// Where two reads of one window differ: in the texts read, or in a text's colour or what lies
// behind it.
QStringList differences(const std::vector<ShownText> &first, const std::vector<ShownText> &second,
                        const QString &how)
{
    if (first.size() != second.size())
        return {
            QStringLiteral("%1: %2 texts, then %3").arg(how).arg(first.size()).arg(second.size())};
    QStringList found;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const ShownText &a = first[i];
        const ShownText &b = second[i];
        if (a.widget != b.widget || !sameColour(a.text, b.text) || !sameColour(a.behind, b.behind))
            found << QStringLiteral("%1: %2 %3 on %4, then %5 %6 on %7")
                         .arg(how, a.widget, a.text.name(), a.behind.name(), b.widget,
                              b.text.name(), b.behind.name());
    }
    return found;
}

// Each window opened in `from`, read once the desktop has switched to the other scheme, and
// again opened afresh in that scheme: the same texts in the same colours on the same
// backgrounds, readable.
QStringList AppearanceOnScreen::switchFaults(ColorScheme from)
{
    QStringList faults;
    const ColorScheme to = from == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
    const QString turn =
        QStringLiteral("%1 to %2")
            .arg(QString::fromLatin1(schemeName(from)), QString::fromLatin1(schemeName(to)));
    startDesktop(from);
    for (const auto &[scene, open] : scenesOnScreen()) {
        // Open before the switch, and read once the desktop has switched.
        bool switched = false;
        const std::vector<ShownText> turned = read(
            scene,
            [&, open = open]() -> QWidget * {
                QWidget *window = open();
                if (window)
                    waitFor([&] {
                        return window->windowHandle() && window->windowHandle()->isExposed();
                    });
                switchDesktop(to);
                switched = true;
                return window;
            },
            turn);
        if (!switched)
            return faults << scene + QStringLiteral(": the desktop did not switch");
        // Opened afresh in the new scheme.
        const std::vector<ShownText> fresh = read(scene, open, QString::fromLatin1(schemeName(to)));
        switchDesktop(from);

        faults << faultsOf(turned, turn) << missingFrom(turned, scene)
               << differences(turned, fresh,
                              scene + QStringLiteral(" (") + turn +
                                  QStringLiteral(", then afresh)"));
    }
    return faults;
}

TEST_F(AppearanceOnScreen, AWindowOpenWhileTheDesktopTurnsDarkShowsWhatItWouldOpenWith)
{
    const QStringList faults = switchFaults(ColorScheme::light);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppearanceOnScreen, AWindowOpenWhileTheDesktopTurnsLightShowsWhatItWouldOpenWith)
{
    const QStringList faults = switchFaults(ColorScheme::dark);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppearanceOnScreen, SettingsOpenedOnAPaneByURLShowItAsTheTabBarDoes)
{
    QString failure;
    const std::unique_ptr<XcbConnection> x = XcbConnection::open(&failure);
    ASSERT_TRUE(x) << failure.toStdString();
    X11Input input(*x);
    QStringList faults;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        startDesktop(scheme);
        const QString how = QString::fromLatin1(schemeName(scheme));
        for (const PreferenceTab tab : allCases<PreferenceTab>()) {
            const QString scene = QStringLiteral("Settings ") + rawText(tab);
            // As vintrel://settings?tab=… opens it.
            const std::vector<ShownText> byURL = read(
                scene, [&] { return settingsPane(tab); }, how + QStringLiteral("-url"));
            // Opened on another pane, then the tab clicked.
            const std::vector<ShownText> byTab = read(
                scene,
                [&]() -> QWidget * {
                    QWidget *window =
                        settingsPane(tab == PreferenceTab::general ? PreferenceTab::about
                                                                   : PreferenceTab::general);
                    onScreen(*window);
                    PreferencesView &view = *m_settings->view();
                    SettingsTabButton *button = view.tabBar()->button(tab);
                    const QPoint centre = button->mapToGlobal(button->rect().center());
                    input.click(centre.x(), centre.y());
                    waitFor([&] { return view.tab() == tab && !view.isSliding(); });
                    // The tab keeps the pointer's hover; the page is what is compared.
                    input.moveTo(0, QGuiApplication::primaryScreen()->geometry().bottom());
                    return window;
                },
                how + QStringLiteral("-tab"));
            faults << faultsOf(byURL, how) << missingFrom(byURL, scene)
                   << differences(byURL, byTab,
                                  scene + QStringLiteral(" (") + how +
                                      QStringLiteral(", by URL, then by tab)"));
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace vintrel::testing
