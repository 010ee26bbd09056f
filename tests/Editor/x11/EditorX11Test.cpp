// The editor on a real X server with a window manager: opening, the title, clicks on tools,
// the Backdrop and the palette, typed tool letters and the toolbar's Copy.

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Editor/BackdropFillKindList.h"
#include "Editor/BackdropImagePickerRow.h"
#include "Editor/BackdropPanel.h"
#include "Editor/EditorPopover.h"
#include "Editor/EditorToolbar.h"
#include "Editor/EditorView.h"
#include "Editor/EditorWindowController.h"
#include "Editor/InkPaletteView.h"
#include "Editor/InkWellButton.h"
#include "Editor/InstrumentsBar.h"
#include "Editor/PropertiesStrip.h"
#include "Editor/ToastBanner.h"
#include "Editor/ToolbarButton.h"
#include "Foundation/PreferenceStore.h"
#include "Intelligence/Recognition/OCRService.h"
#include "Markup/HexColor.h"
#include "Platform/DisplayServer.h"
#include "Rendering/ExportService.h"
#include "support/FakePlatform.h"
#include "support/RecordingHistoryStore.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include "EditorTestViews.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// Each test starts from a 320×200 capture already presented, with the editor's window active and
// its view holding the keyboard. Typed keys and clicks go through the X server via `input`, and
// the helpers read state back from the X server rather than from Qt.
class EditorX11Test : public X11ConnectionTest {
protected:
    // The base SetUp runs first and may skip the test. In that case `input` and the model are
    // never made, and the early return keeps them from being built on a connection that does not
    // exist.
    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        if (IsSkipped())
            return;
        // X11Input is built on the connection `x` that the base SetUp opened, so it cannot come
        // before that call.
        input = std::make_unique<X11Input>(*x);
        m_model = std::make_unique<AppModel>();
        QImage bitmap(320, 200, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(QColor(40, 90, 160));
        // The capture is a solid colour, so tests that read the screen see a known background
        // under the tools.
        m_views->editor.present(Image::fromQImage(bitmap), *m_model);
        // The wait needs both the active window and the focused view, because typed tool letters
        // only reach the view when both hold. The window is checked for null because `present` may
        // not have made it yet on the first polls.
        ASSERT_TRUE(waitFor([&] {
            QWidget *window = m_views->editor.window();
            return window && window->isActiveWindow() && view().hasFocus();
        })) << "the editor did not come up with the focus";
    }
    // The model is dropped first and pending events are then handled while the views still exist.
    // Members are destroyed after this, in reverse order of declaration.
    void TearDown() override
    {
        m_model.reset();
        QCoreApplication::processEvents();
    }

    // These accessors dereference without checking, so they are only meaningful after SetUp has
    // presented the editor.
    EditorView &view() { return *m_views->editor.view(); }
    QWidget &window() { return *m_views->editor.window(); }
    // Clicks the middle of a widget through the X server.
    void click(QWidget *widget)
    {
        // The centre is taken in Qt's global coordinates and handed to the X pointer as root
        // coordinates, which assumes a single screen at the root's origin.
        const QPoint centre = widget->mapToGlobal(widget->rect().center());
        input->click(centre.x(), centre.y());
    }
    // This reads the title the window manager sees: the `_NET_WM_NAME` property as `UTF8_STRING`,
    // not Qt's `windowTitle`. The length of 1024 is counted in 32-bit units, so up to 4096 bytes
    // are read.
    QString xTitle()
    {
        const auto reply = xcbAsk<xcb_get_property_reply_t>(
            x->get(), xcb_get_property_reply,
            xcb_get_property(x->get(), 0, xcb_window_t(window().winId()), x->atom("_NET_WM_NAME"),
                             x->atom("UTF8_STRING"), 0, 1024));
        // A failed request reads as an empty title, and so does a window with no `_NET_WM_NAME`.
        if (!reply)
            return {};
        // For an 8-bit property like `UTF8_STRING`, the value length counts bytes, which is what
        // `fromUtf8` expects.
        return QString::fromUtf8(
            static_cast<const char *>(xcb_get_property_value(reply.reply.get())),
            xcb_get_property_value_length(reply.reply.get()));
    }

    // The top-level window (a window manager's frame) that the X server shows at a point.
    xcb_window_t topWindowAt(QPoint point)
    {
        // The X server lists the root's children in stacking order, bottom first. That is why the
        // loop below walks them from the end.
        const auto tree = xcbAsk<xcb_query_tree_reply_t>(x->get(), xcb_query_tree_reply,
                                                         xcb_query_tree(x->get(), x->root()));
        if (!tree)
            return XCB_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.reply.get());
        // Bottom to top: the last viewable one holding the point is in front.
        for (int i = xcb_query_tree_children_length(tree.reply.get()) - 1; i >= 0; --i) {
            const auto attributes = xcbAsk<xcb_get_window_attributes_reply_t>(
                x->get(), xcb_get_window_attributes_reply,
                xcb_get_window_attributes(x->get(), children[i]));
            const auto geometry = xcbAsk<xcb_get_geometry_reply_t>(
                x->get(), xcb_get_geometry_reply, xcb_get_geometry(x->get(), children[i]));
            // `x` and `y` give the outer corner and the width excludes the border, so the border
            // is added on both sides. For example, a 100×50 window with a 1-pixel border covers
            // 102×52.
            if (attributes && geometry && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width)
                    .contains(point))
                return children[i];
        }
        // No viewable child of the root covers the point, for example when it lies off every
        // window.
        return XCB_NONE;
    }
    // Asks the window manager to close `widget`'s window, as its close button does.
    void askToClose(QWidget &widget)
    {
        // This is an EWMH `_NET_CLOSE_WINDOW` request. It is sent to the root with the
        // substructure masks so the window manager, which listens on the root, receives it and
        // closes the window itself. Qt does not see it as its own close.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = xcb_window_t(widget.winId());
        message.type = x->atom("_NET_CLOSE_WINDOW");
        // `XCB_CURRENT_TIME` stands in for the timestamp of a user action.
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = 2; // a user's request
        // Propagate is 0, so only clients selecting these masks on the root get the message.
        xcb_send_event(x->get(), 0, x->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&message));
        // The flush puts the request on the wire at once. No reply comes back, so the caller has
        // to wait for the effect.
        xcb_flush(x->get());
    }
    // Whether the X server shows `widget`'s window.
    uint8_t mapState(QWidget &widget)
    {
        // A failed request, for instance on a window already destroyed, reads as unmapped rather
        // than as an error.
        const auto attributes = xcbAsk<xcb_get_window_attributes_reply_t>(
            x->get(), xcb_get_window_attributes_reply,
            xcb_get_window_attributes(x->get(), xcb_window_t(widget.winId())));
        return attributes ? attributes->map_state : uint8_t(XCB_MAP_STATE_UNMAPPED);
    }
    // The child of the root that holds `window`: its frame, or itself when it has none.
    xcb_window_t topLevelOf(xcb_window_t window)
    {
        // The walk climbs parents until it reaches a child of the root, capped at 16 levels. If
        // the cap is reached, the window reached last is returned.
        for (int depth = 0; depth < 16; ++depth) {
            const auto tree = xcbAsk<xcb_query_tree_reply_t>(x->get(), xcb_query_tree_reply,
                                                             xcb_query_tree(x->get(), window));
            // A window whose parent is the root is itself the top level, so unframed windows
            // return unchanged.
            if (!tree || tree->parent == x->root() || tree->parent == XCB_NONE)
                return window;
            window = tree->parent;
        }
        return window;
    }

    // The temporary folder is declared first so it exists before the preference and history paths
    // below are built from it. It is also destroyed last, after everything that writes there.
    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<CaptureHistoryStore, RecordingHistoryStore> m_store{
        std::make_shared<RecordingHistoryStore>(
            CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")})};
    std::unique_ptr<X11Input> input;
    // The views come after the stores, so they are destroyed before the stores and preferences
    // they were made with.
    ScopedShared<CaptureViews, EditorTestViews> m_views;
    std::unique_ptr<AppModel> m_model;
};

// The expected colour is flattened in a 1×1 image in the order the bar paints: window background,
// then a faint white (dark) or black (light) wash, then the ultra-thin material. The screen pixel
// must match each channel within 6, polled for up to 5000 ms while the repaint after the scheme
// switch lands.
TEST_F(EditorX11Test, ThePropertiesStripShowsItsFrostedBarOnScreenInBothSchemes)
{
    // The strip's empty stretch shows the bar's tint over the window, never black or pixels
    // left over from an earlier frame.
    const auto *strip = view().findChild<PropertiesStrip *>();
    ASSERT_TRUE(strip);
    // The strip's middle is taken to be an empty stretch with nothing drawn over the bar.
    const QPoint point = strip->mapToGlobal(QPoint(strip->width() / 2, strip->height() / 2));
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        // Switching the scheme and calling update forces a repaint, so a stale frame from the
        // other scheme would fail the comparison.
        designContext::setScheme(&window(), scheme);
        window().update();
        QImage flattened(1, 1, QImage::Format_ARGB32_Premultiplied);
        flattened.fill(DesignColors::windowBackground(scheme));
        {
            QPainter painter(&flattened);
            painter.fillRect(0, 0, 1, 1,
                             scheme == ColorScheme::dark ? DesignColors::white(0.03)
                                                         : DesignColors::black(0.035));
            painter.fillRect(0, 0, 1, 1,
                             DesignColors::material(DesignColors::Material::ultraThin, scheme));
        }
        const QColor expected = flattened.pixelColor(0, 0);
        QColor shown;
        const bool matched = waitFor(
            [&] {
                // The pixel comes from the root window through DisplayServer, so it checks what is
                // composited on screen rather than what the widget would render offscreen.
                shown = QColor::fromRgb(rootPixel(DisplayServer::shared(), point.x(), point.y()));
                return std::max({std::abs(shown.red() - expected.red()),
                                 std::abs(shown.green() - expected.green()),
                                 std::abs(shown.blue() - expected.blue())}) <= 6;
            },
            5000);
        EXPECT_TRUE(matched) << "shown " << shown.name().toStdString() << ", expected "
                             << expected.name().toStdString();
    }
}

// Qt treats `[*]` in a window title as the modified-state placeholder. The X title must keep it
// verbatim, both alone and with the summary joined by an em dash.
TEST_F(EditorX11Test, TheTitleFollowsTheCaptureVerbatim)
{
    m_model->setCaptureTitle("Receipt [*] draft");
    EXPECT_TRUE(waitFor([&] { return xTitle() == "Receipt [*] draft"; })) << xTitle().toStdString();
    m_model->setCaptureSummary("Two lines of text");
    EXPECT_TRUE(waitFor([&] {
        return xTitle() == QString::fromUtf8("Receipt [*] draft — Two lines of text");
    })) << xTitle().toStdString();
}

// `r` is typed with no click first, relying on the focus SetUp waited for. `a` after the click
// proves the click did not take the keyboard away. Shift with `o` shows letters pick tools in
// either case.
TEST_F(EditorX11Test, ToolsByClickAndByLetterWithoutAClick)
{
    input->chord({XK_r});
    EXPECT_TRUE(waitFor([&] { return view().tool() == EditorTool::rectangle; }));
    click(view().instrumentsBar()->button(EditorTool::text));
    EXPECT_TRUE(waitFor([&] { return view().tool() == EditorTool::text; }));
    // The click left the keyboard with the editor.
    input->chord({XK_a});
    EXPECT_TRUE(waitFor([&] { return view().tool() == EditorTool::arrow; }));
    input->chord({XK_Shift_L, XK_o});
    EXPECT_TRUE(waitFor([&] { return view().tool() == EditorTool::oval; }));
}

// `QRect::bottom` is the last row, top + height − 1, so the popover may start on that row or below
// it. Opening the Backdrop also turns the frame preview on.
TEST_F(EditorX11Test, BackdropOpensItsPopoverBelowTheButton)
{
    QWidget *button = view().instrumentsBar()->backdropButton();
    click(button);
    ASSERT_TRUE(
        waitFor([&] { return view().backdropPopover() && view().backdropPopover()->isVisible(); }));
    EditorPopover *popover = view().backdropPopover();
    const QRect anchor(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_GE(popover->geometry().top(), anchor.bottom());
    EXPECT_EQ(popover->content()->width(), 320);
    EXPECT_TRUE(view().previewFrameInEditor());
    input->chord({XK_Escape});
    EXPECT_TRUE(waitFor([&] { return !popover->isVisible(); }));
}

// "Choose Image…" asks from the backdrop popover, which floats above ordinary windows: the
// dialog comes up in front of it with its buttons in view, and in the user's Pictures folder
// (the home folder when there is none), never in the program's working folder.
TEST_F(EditorX11Test, ChooseImageOpensItsDialogInFrontOfThePopoverInThePicturesFolder)
{
    // HOME and XDG_CONFIG_HOME point into a temporary home, so the Pictures folder the dialog
    // looks for is one this test creates and removes, not the user's.
    QTemporaryDir home;
    const ScopedEnvironment homeVariable("HOME", QFile::encodeName(home.path()));
    const ScopedEnvironment configVariable("XDG_CONFIG_HOME",
                                           QFile::encodeName(home.filePath(".config")));
    click(view().instrumentsBar()->backdropButton());
    ASSERT_TRUE(
        waitFor([&] { return view().backdropPopover() && view().backdropPopover()->isVisible(); }));
    EditorPopover *popover = view().backdropPopover();
    auto *panel = qobject_cast<BackdropPanel *>(popover->content());
    ASSERT_TRUE(panel);
    // Clicks go through the X server, so they are only sent once the popover is drawn on screen.
    ASSERT_TRUE(waitFor([&] { return popover->windowHandle()->isExposed(); }));
    // The fill-kind button is found by its object name, then scrolled into view so a click at its
    // centre lands on it.
    auto *imageKind = panel->findChild<QAbstractButton *>(QStringLiteral("Image"));
    ASSERT_TRUE(imageKind);
    panel->ensureWidgetVisible(imageKind);
    click(imageKind);
    QAbstractButton *choose = panel->imagePickerRow()->pickButton();
    ASSERT_TRUE(waitFor([&] { return choose->isVisible(); }))
        << "style fill " << int(m_model->frameStyle().fill) << ", popover shown "
        << popover->isVisible();
    panel->ensureWidgetVisible(choose);

    // The first case creates Pictures and the second removes it, so their order matters.
    const struct {
        const char *name;
        bool pictures;
        QString startsIn;
    } cases[] = {
        {"with a Pictures folder", true, home.filePath("Pictures")},
        {"without one", false, home.path()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pictures)
            ASSERT_TRUE(QDir(home.path()).mkpath("Pictures"));
        else
            ASSERT_TRUE(QDir(home.filePath("Pictures")).removeRecursively());

        // Read while the dialog is up (inside its modal loop), then dismissed.
        bool inspected = false;
        // The file dialog is modal: `click(choose)` enters its loop. Everything is therefore read
        // from a timer firing inside that loop and copied out for the expectations after it.
        QString startedIn;
        qsizetype buttonCount = 0;
        QStringList notInFront;
        QStringList coveredButtons;
        QTimer inspector;
        inspector.setInterval(50);
        QElapsedTimer patience;
        // Every 50 ms the timer looks for a visible, exposed file dialog. It then waits until the
        // window manager lists the dialog in its stacking list and has activated it. After 10 s,
        // measured from first exposure, it inspects anyway.
        QObject::connect(&inspector, &QTimer::timeout, [&] {
            QFileDialog *dialog = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QFileDialog *>(top); d && d->isVisible())
                    dialog = d;
            if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                return;
            if (!patience.isValid())
                patience.start();
            // Managed, stacked and focused by the window manager, or given up on.
            const auto stacking =
                windowProperty32(*x, x->root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
            // This gives the index in the stacking list, bottom to top, or the list's size when
            // the window is absent. For example, in {A, B, D}, D has index 2 and a missing window
            // gets 3.
            const auto place = [&](const QWidget *w) {
                return std::find(stacking.begin(), stacking.end(), uint32_t(w->winId())) -
                       stacking.begin();
            };
            const auto dialogPlace = place(dialog);
            if ((dialogPlace == std::ssize(stacking) || !dialog->isActiveWindow()) &&
                patience.elapsed() < 10000)
                return;
            inspector.stop();
            inspected = true;
            startedIn = dialog->directory().absolutePath();
            // The editor or the popover counts as over the dialog when its index is not below the
            // dialog's. A window missing from the list gets the list's size, so it is counted too.
            for (const QWidget *ours : {&window(), static_cast<QWidget *>(popover)})
                if (place(ours) >= dialogPlace)
                    notInFront << ours->windowTitle() + QStringLiteral(" (") +
                                      ours->metaObject()->className() + QLatin1Char(')');
            // topWindowAt reports children of the root, which are frames, so the dialog is
            // compared through its frame.
            const xcb_window_t frame = topLevelOf(xcb_window_t(dialog->winId()));
            const auto *buttons = dialog->findChild<QDialogButtonBox *>();
            buttonCount = buttons ? buttons->buttons().size() : 0;
            for (QAbstractButton *button :
                 buttons ? buttons->buttons() : QList<QAbstractButton *>{}) {
                const QRect area(button->mapToGlobal(QPoint(0, 0)), button->size());
                // Each button is probed at its centre and at two corners inset by 2 pixels. If the
                // frame in front at any of these points is not the dialog's, the button is counted
                // as covered.
                for (const QPoint point : {area.center(), area.topLeft() + QPoint(2, 2),
                                           area.bottomRight() - QPoint(2, 2)})
                    if (topWindowAt(point) != frame)
                        coveredButtons << button->text();
            }
            // One button can fail at up to three points, so its name is kept once.
            coveredButtons.removeDuplicates();
            // Rejecting ends the modal loop, which lets `click(choose)` return and the outer wait
            // finish.
            dialog->reject();
        });
        inspector.start();
        click(choose);
        // Both conditions are needed: the inspection ran, and no modal widget is left to block the
        // next case. The wait allows up to 30 s.
        ASSERT_TRUE(waitFor([&] { return inspected && !QApplication::activeModalWidget(); }, 30000))
            << "no file dialog came up";
        EXPECT_EQ(startedIn.toStdString(), c.startsIn.toStdString());
        EXPECT_TRUE(notInFront.isEmpty())
            << "stacked over the dialog: " << notInFront.join(", ").toStdString();
        EXPECT_TRUE(coveredButtons.isEmpty())
            << "covered on screen: " << coveredButtons.join(", ").toStdString();
        EXPECT_EQ(buttonCount, 2); // Open and Cancel
    }
}

// A backdrop picture that cannot be copied (a file stands where the Backdrop folder should
// be, the picture chosen before gone with it) is told as a failure, in red with its reason,
// and the frame preview stays whole on the picture that was on it.
TEST_F(EditorX11Test, AFailedBackdropCopySaysWhyAsAFailureAndLeavesThePreviewWhole)
{
    // XDG_DATA_HOME points into a temporary folder, so copied backdrop pictures land in a Backdrop
    // folder under it, which the test later replaces with a file.
    QTemporaryDir data;
    ScopedEnvironment dataHome{"XDG_DATA_HOME", data.path().toUtf8()};
    // The fake open dialog answers each pick with the path set in `answer`, so no real dialog
    // opens.
    ScopedShared<OpenDialog, FakeOpenDialog> dialog;
    // This writes a solid 60×40 picture into the test folder and returns its path. A failed save
    // is recorded, but the path is returned anyway.
    const auto pictureOf = [&](const char *name, QColor colour) {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(picture.save(path));
        return path;
    };
    click(view().instrumentsBar()->backdropButton());
    ASSERT_TRUE(
        waitFor([&] { return view().backdropPopover() && view().backdropPopover()->isVisible(); }));
    auto *panel = qobject_cast<BackdropPanel *>(view().backdropPopover()->content());
    ASSERT_TRUE(panel);
    dialog->answer = pictureOf("red.png", Qt::red);
    panel->fillKindList()->row(FrameFillKind::image)->click();
    panel->imagePickerRow()->pickButton()->click();
    // A successful pick is copied in and recorded under the name `custom.png`, whatever the source
    // file was called.
    ASSERT_TRUE(waitFor([&] { return m_model->frameStyle().customImageName == "custom.png"; }));

    // The canvas beside the popover, as the screen shows it.
    QWidget *canvas = view().canvasArea();
    const QRect shown(canvas->mapToGlobal(QPoint(0, 0)), canvas->size());
    const QRect popover = view().backdropPopover()->frameGeometry();
    const auto grabCanvas = [&] {
        QImage screen =
            DisplayServer::shared()
                .grabArea(Rect(shown.x(), shown.y(), shown.width(), shown.height()), false)
                .value();
        // What the popover covers is not the canvas.
        QPainter painter(&screen);
        // The popover's global frame is shifted into canvas coordinates and painted black. Its
        // pixels, including any red, then never count as canvas.
        painter.fillRect(popover.translated(-shown.topLeft()), Qt::black);
        return screen;
    };
    // Only exact pure-red pixels count, so antialiased edges and tints do not. More than 2000
    // means the red picture is showing in the preview.
    const auto redPixels = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == qRgb(255, 0, 0);
        return count;
    };
    QImage before;
    ASSERT_TRUE(waitFor([&] {
        before = grabCanvas();
        return redPixels(before) > 2000;
    })) << "the picture never showed on the canvas";

    // The Backdrop folder, holding the copied `custom.png`, is moved aside and an empty file is
    // put at its path. The next copy must then fail because a file stands where the folder
    // belongs.
    ASSERT_TRUE(QDir(data.path()).rename("Vintrel/Backdrop", "Vintrel/Backdrop.kept"));
    QFile blocker(data.filePath("Vintrel/Backdrop"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialog->answer = pictureOf("green.png", Qt::green);
    panel->imagePickerRow()->pickButton()->click();
    ToastBanner *toast = view().toastBanner();
    ASSERT_TRUE(waitFor([&] { return toast->isVisible() && toast->message(); }));
    // With a predicate that never holds, the wait just runs events for 500 ms, giving the banner
    // time to fade in before it is grabbed.
    waitFor([] { return false; }, 500); // faded in

    // The failure's style: the cross and the text in red, over the capsule; and its words.
    const QRect banner(toast->mapToGlobal(QPoint(0, 0)), toast->size());
    const QImage capsule =
        DisplayServer::shared()
            .grabArea(Rect(banner.x(), banner.y(), banner.width(), banner.height()), false)
            .value();
    int reddish = 0;
    for (int y = 0; y < capsule.height(); ++y)
        for (int x = 0; x < capsule.width(); ++x) {
            const QColor c = capsule.pixelColor(x, y);
            // A pixel counts as red when red is above 170 and green and blue are below 110. More
            // than 20 such pixels stand for the red cross and text.
            reddish += c.red() > 170 && c.green() < 110 && c.blue() < 110;
        }
    EXPECT_GT(reddish, 20) << "no red in the notice";
    QString read;
    {
        std::optional<Result<QString, OCRError>> text;
        QObject context;
        // The capsule is scaled up three times with smooth filtering before recognition. `context`
        // lives until the block ends, and the result is awaited for up to 20 s.
        OCRService::recognize(
            Image::fromQImage(capsule.scaled(capsule.size() * 3, Qt::IgnoreAspectRatio,
                                             Qt::SmoothTransformation)),
            &context, [&](Result<QString, OCRError> result) { text = std::move(result); });
        ASSERT_TRUE(waitFor([&] { return text.has_value(); }, 20000));
        ASSERT_TRUE(*text);
        // `simplified` collapses line breaks and repeated spaces, so phrases wrapped across lines
        // still match.
        read = text->value().simplified();
    }
    EXPECT_TRUE(read.contains("copy backdrop image")) << read.toStdString();
    EXPECT_TRUE(read.contains("is a file, not a folder")) << read.toStdString();

    // Once the notice has gone the canvas shows what it showed before, whole.
    view().flash("Copied");
    // The test waits up to 10 s for the banner to be hidden before grabbing the canvas again.
    ASSERT_TRUE(waitFor([&] { return !toast->isVisible(); }, 10000));
    QImage after;
    EXPECT_TRUE(waitFor([&] {
        after = grabCanvas();
        // The canvas must equal the earlier grab exactly. Together with the unchanged `custom.png`
        // name, this shows the failed copy left the previous picture in place.
        return after == before;
    })) << redPixels(after)
        << " red pixels after, " << redPixels(before) << " before";
    EXPECT_EQ(m_model->frameStyle().customImageName, "custom.png");
}

TEST_F(EditorX11Test, ASwatchPickedInThePaletteBecomesTheInk)
{
    InkWellButton *well = view().propertiesStrip()->inkWell();
    click(well);
    ASSERT_TRUE(waitFor([&] { return well->isOpen(); }));
    // The second swatch is picked, clicked through the X server once the palette shows it.
    InkSwatchButton *swatch = well->palette()->swatches()[1];
    ASSERT_TRUE(waitFor([&] { return swatch->isVisible(); }));
    click(swatch);
    EXPECT_TRUE(waitFor([&] { return peltoHex(view().ink()) == "#AF52DE"; }))
        << peltoHex(view().ink()).toStdString();
}

// The window manager closes the editor (its close button) while one of its popovers is open:
// the popover goes with it rather than floating on alone.
TEST_F(EditorX11Test, ThePopoversGoWithTheEditorWhenTheWindowManagerClosesIt)
{
    // Each entry opens one popover and returns it. The loop presents the editor again when the
    // previous round's window-manager close left it hidden.
    const std::vector<std::pair<const char *, std::function<EditorPopover *()>>> popovers = {
        {"ink palette",
         [&] {
             InkWellButton *well = view().propertiesStrip()->inkWell();
             click(well);
             return well->popover();
         }},
        {"Backdrop",
         [&] {
             click(view().instrumentsBar()->backdropButton());
             return view().backdropPopover();
         }},
    };
    for (const auto &[name, open] : popovers) {
        SCOPED_TRACE(name);
        if (!window().isVisible()) {
            // The editor comes back with its own composed image, since the window-manager close
            // hid the window.
            m_views->editor.present(view().composed().value(), *m_model);
            ASSERT_TRUE(waitFor([&] { return window().isActiveWindow(); }));
        }
        EditorPopover *popover = nullptr;
        ASSERT_TRUE(waitFor([&] {
            // `open` is only called while no popover is held. Later polls only wait for that
            // popover to show and be mapped, rather than clicking again.
            popover = popover ? popover : open();
            return popover && popover->isVisible() && mapState(*popover) == XCB_MAP_STATE_VIEWABLE;
        }));
        // A QPointer becomes null if the popover is deleted, so either deletion or hiding and
        // unmapping passes the check below.
        const QPointer<EditorPopover> kept(popover);
        // The close comes from the window manager, not from Qt, so the popovers must react to the
        // editor's window going away.
        askToClose(window());
        ASSERT_TRUE(waitFor([&] { return !window().isVisible(); })) << "the editor stayed open";
        EXPECT_TRUE(waitFor([&] {
            return !kept || (!kept->isVisible() && mapState(*kept) != XCB_MAP_STATE_VIEWABLE);
        })) << "the popover stayed on screen";
    }
}

TEST_F(EditorX11Test, ToolbarCopyPutsTheFinishedImageOnTheClipboardAndCloses)
{
    // The expected image is composed before the click because Copy closes the editor. Both images
    // are compared as ARGB32, so format differences from the PNG round trip do not count.
    const QImage expected =
        view().composed().value().bitmap().convertToFormat(QImage::Format_ARGB32);
    click(view().toolbar()->findChild<ToolbarButton *>("copy"));
    ASSERT_TRUE(waitFor([&] { return !window().isVisible(); }));
    // The clipboard must offer `image/png`, and the decoded PNG has to match the composed image
    // pixel for pixel.
    const QMimeData *held = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(held && held->hasFormat("image/png"));
    const QImage copied = QImage::fromData(held->data("image/png"), "PNG");
    EXPECT_EQ(copied.convertToFormat(QImage::Format_ARGB32), expected);
}

} // namespace
