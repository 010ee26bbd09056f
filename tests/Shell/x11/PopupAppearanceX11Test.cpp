// What the toolkit draws for the program's windows (menus, drop-downs, tooltips, the file
// dialog) on a real X server, in the desktop's light and dark appearance: read from the screen
// when opened in each, and again once the desktop has switched while they are open.

#include "DesktopOnScreen.h"

#include "Design/Tokens/DesignColors.h"
#include "Editor/EditorMenuButton.h"
#include "Editor/PropertiesStrip.h"
#include "Platform/FileDialogs.h"
#include "Platform/XcbConnection.h"
#include "support/X11Input.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QMenu>
#include <QTimer>

namespace vintrel::testing {
namespace {

// How a pop-up shows on screen: the colour most of it is drawn in, and the strongest contrast
// of anything on it (its text) against that.
struct ShownPopup {
    QColor background;
    double textContrast = 1;
};

// How the part `area` of `shown` shows (all of it when empty).
ShownPopup readPopup(const QImage &shown, QRect area = {})
{
    area = area.isEmpty() ? shown.rect() : area.intersected(shown.rect());
    ShownPopup popup{dominantColor(shown, area)};
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            popup.textContrast = std::max(popup.textContrast,
                                          contrastRatio(shown.pixelColor(x, y), popup.background));
    }
    return popup;
}

// The visible window of ours that `matches`; null while there is none on screen.
QWidget *shownWindow(const std::function<bool(QWidget &)> &matches)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed() &&
            matches(*window))
            return window;
    }
    return nullptr;
}

// Whether `watched` has had an event of `type` since this was made.
struct EventSeen : QObject {
    EventSeen(QObject &watched, QEvent::Type type) : type(type)
    {
        watched.installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        seen = seen || event->type() == type;
        return false;
    }
    QEvent::Type type;
    bool seen = false;
};

class PopupAppearance : public DesktopOnScreen {
protected:
    // Opens a pop-up and hands it to `inspect` while it is on screen, with the part of it (in
    // its coordinates) where text stands on the selection's highlight; it is gone on return.
    using Inspect = std::function<void(QWidget &, const QRect &selected)>;
    using Opener = std::function<void(const Inspect &inspect)>;

    std::vector<std::pair<QString, Opener>> popups()
    {
        return {
            {QStringLiteral("editor's … menu"),
             [this](const Inspect &inspect) { menuOf(QStringLiteral("more"), inspect); }},
            {QStringLiteral("stroke-width menu"),
             [this](const Inspect &inspect) { menuOf(QStringLiteral("strokeSizeMenu"), inspect); }},
            {QStringLiteral("Settings drop-down"),
             [this](const Inspect &inspect) {
                 QWidget *settings = settingsPane(PreferenceTab::general);
                 auto *popUp = settings ? settings->findChild<QComboBox *>() : nullptr;
                 ASSERT_TRUE(popUp) << "no drop-down in Settings";
                 onScreen(*settings);
                 popUp->showPopup();
                 QAbstractItemView *items = popUp->view();
                 QWidget *list = items->window();
                 ASSERT_TRUE(
                     waitFor([&] { return shownWindow([&](QWidget &w) { return &w == list; }); }));
                 // The item chosen now is the highlighted one; inside its edge, clear of the
                 // list's frame.
                 const QRect chosen = items->visualRect(items->currentIndex())
                                          .intersected(items->viewport()->rect())
                                          .adjusted(2, 2, -2, -2);
                 inspect(*list,
                         QRect(items->viewport()->mapTo(list, chosen.topLeft()), chosen.size()));
                 popUp->hidePopup();
             }},
            {QStringLiteral("tooltip"),
             [this](const Inspect &inspect) {
                 QWidget *window = editor();
                 EditorMenuButton *more = editorMenuButton(QStringLiteral("more"));
                 ASSERT_TRUE(more);
                 onScreen(*window);
                 window->activateWindow();
                 ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }));
                 // A hand comes to rest on the control: its tip shows.
                 QString failure;
                 const std::unique_ptr<XcbConnection> x = XcbConnection::open(&failure);
                 ASSERT_TRUE(x) << failure.toStdString();
                 X11Input hand(*x);
                 const QPoint rest = more->mapToGlobal(more->rect().center());
                 // Onto it, then a step within it: a tip waits for the pointer to move over it.
                 EventSeen entered(*more, QEvent::Enter);
                 hand.moveTo(rest.x() - 4, rest.y());
                 ASSERT_TRUE(waitFor([&] { return entered.seen; }));
                 hand.moveTo(rest.x(), rest.y());
                 QWidget *tip = nullptr;
                 ASSERT_TRUE(waitFor([&] {
                     tip = shownWindow([](QWidget &w) { return w.windowType() == Qt::ToolTip; });
                     return tip != nullptr;
                 })) << "no tooltip came";
                 inspect(*tip, {});
                 parkPointer();
             }},
            {QStringLiteral("file dialog"),
             [this](const Inspect &inspect) {
                 QWidget *window = editor();
                 ASSERT_TRUE(window);
                 onScreen(*window);
                 // Read while the dialog is up, inside its modal loop, then dismissed.
                 bool inspected = false;
                 QTimer inspector;
                 inspector.setInterval(50);
                 QObject::connect(&inspector, &QTimer::timeout, [&] {
                     auto *dialog = qobject_cast<QFileDialog *>(
                         shownWindow([](QWidget &w) { return qobject_cast<QFileDialog *>(&w); }));
                     if (!dialog)
                         return;
                     inspector.stop();
                     // The name the user is about to replace, selected.
                     auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                     if (!name) {
                         ADD_FAILURE() << "no name field";
                         dialog->reject();
                         return;
                     }
                     name->setText(QStringLiteral("Screenshot 2026-03-04 at 10.11.12.png"));
                     name->selectAll();
                     name->setFocus();
                     const int width = name->fontMetrics().horizontalAdvance(name->text());
                     inspect(*dialog,
                             QRect(name->mapTo(dialog, QPoint(4, 4)),
                                   QSize(std::min(width, name->width() - 8), name->height() - 8)));
                     inspected = true;
                     dialog->reject();
                 });
                 inspector.start();
                 static_cast<void>(fileDialogs::ask(window, m_dir.path(), [](QFileDialog &dialog) {
                     dialog.setAcceptMode(QFileDialog::AcceptSave);
                     dialog.setWindowTitle(QStringLiteral("Save"));
                 }));
                 EXPECT_TRUE(inspected) << "the dialog went unread";
             }},
        };
    }

    // The menu button named `name` of the editor's present view.
    EditorMenuButton *editorMenuButton(const QString &name)
    {
        EditorView *view = m_views->editor().view();
        return view ? view->findChild<EditorMenuButton *>(name) : nullptr;
    }

    // Opens the editor's menu button named `name` as a click does.
    void menuOf(const QString &name, const Inspect &inspect)
    {
        QWidget *window = editor();
        EditorMenuButton *button = editorMenuButton(name);
        ASSERT_TRUE(button) << "no menu button " << name.toStdString();
        onScreen(*window);
        button->click();
        ASSERT_TRUE(waitFor([&] {
            return shownWindow([&](QWidget &w) { return &w == button->menu(); });
        })) << "the menu did not open";
        inspect(*button->menu(), {});
        button->menu()->close();
    }

    // What is wrong with `popup` as `how` shows it in `scheme`: a background that is not the
    // scheme's (within the difference between a window and a field of it), or text that
    // cannot be read on it or on the highlight of its `selected` part.
    static QStringList faultsOf(QWidget &popup, ColorScheme scheme, const QString &how,
                                const QRect &selected)
    {
        const QImage shown = stillScreenArea(popup.geometry());
        if (const QByteArray dir = qgetenv("VINTREL_TEST_SHOTS"); !dir.isEmpty())
            shown.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + how +
                       QStringLiteral(".png"));
        const ShownPopup read = readPopup(shown);
        const QColor window = DesignColors::windowBackground(scheme);
        QStringList faults;
        if (contrastRatio(read.background, window) > 1.5)
            faults << QStringLiteral("%1: drawn on %2, the %3 windows on %4")
                          .arg(how, read.background.name(), QString::fromLatin1(schemeName(scheme)),
                               window.name());
        if (read.textContrast < 4.5)
            faults << QStringLiteral("%1: its text reaches %2:1 on %3")
                          .arg(how)
                          .arg(read.textContrast, 0, 'f', 2)
                          .arg(read.background.name());
        if (!selected.isEmpty()) {
            const ShownPopup highlight = readPopup(shown, selected);
            if (highlight.textContrast < 4.5)
                faults << QStringLiteral("%1: its selected text reaches %2:1 on %3")
                              .arg(how)
                              .arg(highlight.textContrast, 0, 'f', 2)
                              .arg(highlight.background.name());
        }
        return faults;
    }
};

TEST_F(PopupAppearance, PopupsShowTheDesktopsAppearanceWhenOpenedAndAfterItSwitches)
{
    QStringList faults;
    for (const ColorScheme from : {ColorScheme::light, ColorScheme::dark}) {
        const ColorScheme to = from == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
        startDesktop(from);
        for (const auto &[name, open] : popups()) {
            SCOPED_TRACE(name.toStdString() + " opened in " + schemeName(from));
            parkPointer();
            open([&, name = name](QWidget &popup, const QRect &selected) {
                faults << faultsOf(popup, from,
                                   name + QStringLiteral(" opened in ") +
                                       QString::fromLatin1(schemeName(from)),
                                   selected);
                switchDesktop(to);
                faults << faultsOf(popup, to,
                                   name + QStringLiteral(" open while the desktop turned ") +
                                       QString::fromLatin1(schemeName(to)),
                                   selected);
            });
            closeAll();
            switchDesktop(from);
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace vintrel::testing
