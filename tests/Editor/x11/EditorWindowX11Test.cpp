// The editor window on a real X server with a window manager: where it lands for captures
// small and large, its growth when the frame is previewed, and its key rule for typed keys.

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "Editor/EditorView.h"
#include "Editor/EditorWindowController.h"
#include "Foundation/PreferenceStore.h"
#include "support/QtPrinters.h"
#include "support/RecordingHistoryStore.h"
#include "support/ScopedShared.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"
#include "support/X11TopLevelEvents.h"

#include "EditorTestViews.h"

#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class EditorWindowX11Test : public X11ConnectionTest {
protected:
    void SetUp() override
    {
        X11ConnectionTest::SetUp();
        if (IsSkipped())
            return;
        input = std::make_unique<X11Input>(*x);
        m_model = std::make_unique<AppModel>();
    }
    void TearDown() override
    {
        m_model.reset();
        QCoreApplication::processEvents();
    }

    EditorWindowController &editor() { return m_views->editor; }
    QWidget &window() { return *editor().window(); }
    EditorView &view() { return *editor().view(); }

    void presentCapture(int width, int height)
    {
        QImage bitmap(width, height, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(QColor(40, 90, 160));
        const Image image = Image::fromQImage(bitmap);
        m_model->resetEditorState(image);
        editor().present(image, *m_model);
        ASSERT_TRUE(waitFor([&] { return window().isActiveWindow() && view().hasFocus(); }))
            << "the editor did not come up with the focus: active " << window().isActiveWindow()
            << ", focus with "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                            : "nobody");
        // The window manager has framed it, and the placement has been redone with its frame.
        ASSERT_TRUE(waitFor([&] {
            const QMargins margins = window().windowHandle()->frameMargins();
            return !margins.isNull() && window().frameGeometry() != window().geometry();
        }));
        QCoreApplication::processEvents();
    }
    // Where the X server has the client area now, in root coordinates.
    QRect xClientRect()
    {
        xcb_connection_t *c = x->get();
        const auto id = xcb_window_t(window().winId());
        const auto geometry =
            xcbAsk<xcb_get_geometry_reply_t>(c, xcb_get_geometry_reply, xcb_get_geometry(c, id));
        const auto at = xcbAsk<xcb_translate_coordinates_reply_t>(
            c, xcb_translate_coordinates_reply, xcb_translate_coordinates(c, id, x->root(), 0, 0));
        if (!geometry || !at)
            return {};
        return QRect(at->dst_x, at->dst_y, geometry->width, geometry->height);
    }
    // The frame the controller wants for a client size: centred on the work area.
    QRect centredFrame(QSize client)
    {
        const QRect area = window().screen()->availableGeometry();
        const QSize frame = client.grownBy(window().windowHandle()->frameMargins());
        return QRect(area.x() + (area.width() - frame.width()) / 2,
                     area.y() + (area.height() - frame.height()) / 2, frame.width(),
                     frame.height());
    }
    // Each place the X server showed the editor's frame at among `events`: where it was
    // mapped and where it went while mapped, in order. A window that comes up where it stays
    // is shown at one place, not moved once the window manager has framed it.
    std::vector<QRect> shownPlaces(X11TopLevelEvents &events)
    {
        const std::vector<X11TopLevelEvents::Event> &reported = events.reported();
        // The frame: the root's child that holds the window.
        xcb_connection_t *c = x->get();
        xcb_window_t frame = xcb_window_t(window().winId());
        for (;;) {
            const auto tree =
                xcbAsk<xcb_query_tree_reply_t>(c, xcb_query_tree_reply, xcb_query_tree(c, frame));
            if (!tree || tree->parent == tree->root)
                break;
            frame = tree->parent;
        }
        // A frame made since the events begin starts unmapped; one made before is on screen.
        bool mapped = std::none_of(reported.begin(), reported.end(), [&](const auto &event) {
            return event.type == XCB_CREATE_NOTIFY && event.window == frame;
        });
        QRect place;
        std::vector<QRect> places;
        for (const X11TopLevelEvents::Event &event : reported) {
            if (event.window != frame)
                continue;
            if (event.type == XCB_CREATE_NOTIFY || event.type == XCB_CONFIGURE_NOTIFY)
                place = event.place;
            mapped = event.type == XCB_MAP_NOTIFY || (mapped && event.type != XCB_UNMAP_NOTIFY);
            if (mapped)
                places.push_back(place);
        }
        return places;
    }
    // Whether the X server shows the window: a closed one keeps its place, unmapped.
    bool viewable()
    {
        xcb_connection_t *c = x->get();
        const auto attributes = xcbAsk<xcb_get_window_attributes_reply_t>(
            c, xcb_get_window_attributes_reply,
            xcb_get_window_attributes(c, xcb_window_t(window().winId())));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    bool settledAt(QRect client)
    {
        return waitFor([&] { return viewable() && xClientRect() == client; });
    }

    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<CaptureHistoryStore, RecordingHistoryStore> m_store{
        std::make_shared<RecordingHistoryStore>(
            CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")})};
    std::unique_ptr<X11Input> input;
    ScopedShared<CaptureViews, EditorTestViews> m_views;
    std::unique_ptr<AppModel> m_model;
};

TEST_F(EditorWindowX11Test, CapturesSmallAndLargeGetTheirPlaceInTheWorkArea)
{
    X11TopLevelEvents events;
    presentCapture(1000, 600);
    const QRect area = window().screen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1920, 1080)) << "openbox without panels";
    const QMargins margins = window().windowHandle()->frameMargins();
    const QRect frame = centredFrame(QSize(1016, 728));
    EXPECT_TRUE(settledAt(frame.marginsRemoved(margins)))
        << "client at " << xClientRect().x() << "," << xClientRect().y() << " "
        << xClientRect().width() << "×" << xClientRect().height();
    // Shown once, at its place: it never jumps once the window manager has framed it.
    EXPECT_EQ(shownPlaces(events), std::vector<QRect>{frame});

    // Too large for the screen: scaled by its content, the frame held to 1864 × 1024 and
    // inside the work area, taking its new size and place in one step.
    events.forget();
    presentCapture(3000, 2000);
    EXPECT_TRUE(waitFor([&] {
        return xClientRect().height() == 1024 - margins.top() - margins.bottom();
    })) << xClientRect().height();
    const QRect client = xClientRect();
    EXPECT_LE(client.width() + margins.left() + margins.right(), 1864);
    EXPECT_TRUE(area.contains(client.marginsAdded(margins)));
    EXPECT_EQ(shownPlaces(events), std::vector<QRect>{client.marginsAdded(margins)});
}

TEST_F(EditorWindowX11Test, TheFramePreviewGrowsTheWindowAndNeverShrinksIt)
{
    presentCapture(1000, 600);
    const QMargins margins = window().windowHandle()->frameMargins();
    ASSERT_TRUE(settledAt(centredFrame(QSize(1016, 728)).marginsRemoved(margins)));
    const QPoint centre = xClientRect().center();

    // K: the frame is previewed. The default style pads 48 with a shadow of 28.
    input->chord({XK_k});
    EXPECT_TRUE(waitFor([&] { return xClientRect().size() == QSize(1140, 852); }))
        << xClientRect().width() << "×" << xClientRect().height();
    EXPECT_LE((xClientRect().center() - centre).manhattanLength(), 2) << "grown about its centre";
    input->chord({XK_Escape}); // the Backdrop popover
    view().setPreviewFrameInEditor(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(xClientRect().size(), QSize(1140, 852));

    // A second presentation keeps the window and its rule, and fits it exactly again.
    QWidget *first = &window();
    presentCapture(1000, 600);
    EXPECT_EQ(&window(), first);
    EXPECT_TRUE(editor().hasKeyFilter());
    EXPECT_TRUE(settledAt(centredFrame(QSize(1016, 728)).marginsRemoved(margins)));
}

TEST_F(EditorWindowX11Test, OpeningTheBackdropAndLoadingCapturesKeepsTheWindowInTheWorkArea)
{
    presentCapture(1200, 700);
    const QMargins margins = window().windowHandle()->frameMargins();
    const QRect area = window().screen()->availableGeometry();
    ASSERT_TRUE(settledAt(centredFrame(QSize(1216, 828)).marginsRemoved(margins)));

    // The backdrop panel turns the frame preview on: the window grows once, about its centre.
    view().openBackdrop();
    ASSERT_TRUE(waitFor([&] { return xClientRect().size() == QSize(1340, 952); }))
        << xClientRect().width() << "×" << xClientRect().height();
    EXPECT_TRUE(area.contains(xClientRect().marginsAdded(margins)));
    input->chord({XK_Escape}); // the panel closes; the frame stays previewed

    // Captures of the same size, one after another: each gets the same place and size, all of
    // it inside the work area.
    QRect settled;
    for (int load = 1; load <= 4; ++load) {
        SCOPED_TRACE(load);
        presentCapture(1200, 700);
        // Whatever the window is to become, the X server has it.
        EXPECT_TRUE(waitFor([&] { return xClientRect() == window().geometry(); }));
        const QRect client = xClientRect();
        EXPECT_TRUE(area.contains(client.marginsAdded(margins)))
            << "frame " << client.x() << "," << client.y() << " " << client.width() << "×"
            << client.height() << " leaves " << area.width() << "×" << area.height();
        if (load == 1)
            settled = client;
        EXPECT_EQ(client, settled)
            << client.x() << "," << client.y() << " " << client.width() << "×" << client.height();
    }
}

TEST_F(EditorWindowX11Test, ClosedAndOpenedAgainItComesBackToItsPlace)
{
    presentCapture(1200, 700);
    const QMargins margins = window().windowHandle()->frameMargins();
    const QRect area = window().screen()->availableGeometry();
    const QRect first = centredFrame(QSize(1216, 828)).marginsRemoved(margins);
    ASSERT_TRUE(settledAt(first));
    ASSERT_TRUE(area.contains(first.marginsAdded(margins)));

    // The window manager unframes the closed window and frames it again each time it comes
    // back; that must never move it elsewhere (it once came back with its corner at the middle
    // of the screen).
    X11TopLevelEvents events;
    for (int reopened = 1; reopened <= 8; ++reopened) {
        SCOPED_TRACE(reopened);
        editor().close();
        ASSERT_TRUE(waitFor([&] { return !window().isVisible(); }));
        events.forget();
        QImage bitmap(1200, 700, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(QColor(40, 90, 160));
        editor().present(Image::fromQImage(bitmap), *m_model);
        // Read from the X server: Qt's own idea of the frame can lag behind a reframing.
        EXPECT_TRUE(settledAt(first))
            << "client at " << xClientRect().x() << "," << xClientRect().y() << " "
            << xClientRect().width() << "×" << xClientRect().height();
        EXPECT_EQ(shownPlaces(events), std::vector<QRect>{first.marginsAdded(margins)});
    }
}

TEST_F(EditorWindowX11Test, TypedEscapeBackspaceAndEnterActOnSelectionAndMarqueeNotOnText)
{
    presentCapture(400, 300);
    auto addSelected = [&] {
        m_model->addAnnotation(Annotation{
            .kind = AnnotationKind::rectangle, .start = Point(10, 10), .end = Point(60, 60)});
    };

    addSelected();
    ASSERT_FALSE(m_model->selectedAnnotationIDs().isEmpty());
    input->chord({XK_Escape});
    EXPECT_TRUE(waitFor([&] { return m_model->selectedAnnotationIDs().isEmpty(); }));
    EXPECT_EQ(m_model->annotations().size(), 1u);

    addSelected();
    input->chord({XK_BackSpace});
    EXPECT_TRUE(waitFor([&] { return m_model->annotations().size() == 1u; }));
    // Backspace with nothing selected deletes nothing.
    input->chord({XK_BackSpace});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_model->annotations().size(), 1u);

    input->chord({XK_Return});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_model->capturedImage()->size(), Size(400, 300)) << "no marquee, no crop";
    m_model->setMarqueeRect(Rect(0, 0, 200, 100));
    input->chord({XK_KP_Enter});
    EXPECT_TRUE(waitFor([&] { return m_model->capturedImage()->size() == Size(200, 100); }));

    // A text field has the keyboard: the keys are its own.
    auto *field = new QLineEdit(QStringLiteral("abc"), &window());
    window().layout()->addWidget(field);
    m_model->setSelectedAnnotationIDs({m_model->annotations().front().id});
    m_model->setMarqueeRect(Rect(0, 0, 100, 50));
    field->show();
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
    input->chord({XK_BackSpace});
    EXPECT_TRUE(waitFor([&] { return field->text() == "ab"; }));
    input->chord({XK_Return});
    QCoreApplication::processEvents();
    EXPECT_EQ(m_model->annotations().size(), 1u);
    EXPECT_EQ(m_model->capturedImage()->size(), Size(200, 100));
    delete field;
}

} // namespace
