// The tray panel on a real X server with a window manager: where it stays while its "More"
// group opens and closes, how wide it is, its rows' highlight under a real pointer, and what a
// capture does to it under a resting pointer.

#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "Foundation/Image.h"
#include "Foundation/PreferenceStore.h"
#include "MenuBar/MenuBarRow.h"
#include "MenuBar/MenuBarView.h"
#include "MenuBar/RecentCaptures.h"
#include "MenuBar/TrayController.h"
#include "support/RecordingHistoryStore.h"
#include "support/ScopedShared.h"
#include "support/WaitFor.h"
#include "support/X11Input.h"
#include "support/X11TestWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class TrayPanelX11Test : public X11ConnectionTest {
protected:
    void SetUp() override
    {
        if (!prepare())
            return;
        install();
        if (m_tray->hasTray())
            GTEST_SKIP() << "a tray is running: the panel is a popup there";
        ASSERT_TRUE(waitFor([&] { return placed(); })) << "the panel window was never framed";
    }
    void TearDown() override
    {
        m_tray.reset();
        m_model.reset();
        QCoreApplication::processEvents();
    }

    // The display, the input and the model; false when the test is skipped.
    bool prepare()
    {
        X11ConnectionTest::SetUp();
        if (IsSkipped())
            return false;
        m_input = std::make_unique<X11Input>(*x);
        m_model = std::make_unique<AppModel>();
        return true;
    }
    // The program's start: the panel window opens at once, without a tray.
    void install()
    {
        m_tray = std::make_unique<TrayController>(*m_model, TrayController::Actions{});
        m_tray->install();
    }
    // Framed and placed by the window manager, and Qt knows where.
    bool placed()
    {
        QWindow *handle = window().windowHandle();
        return window().isVisible() && handle && !handle->frameMargins().isNull() && isFramed() &&
               xClientRect() == window().geometry();
    }

    QWidget &window() { return *m_tray->panelWindow(); }

    // Where the X server has the panel's client area now, in root coordinates.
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

    // The window manager has put the panel's window in a frame of its own.
    bool isFramed()
    {
        xcb_connection_t *c = x->get();
        const auto tree = xcbAsk<xcb_query_tree_reply_t>(
            c, xcb_query_tree_reply, xcb_query_tree(c, xcb_window_t(window().winId())));
        return tree && tree->parent != x->root();
    }

    MenuBarRow *row(const QString &title)
    {
        for (MenuBarRow *candidate : m_tray->panel()->findChildren<MenuBarRow *>())
            if (candidate->content().title == title && candidate->isVisible())
                return candidate;
        return nullptr;
    }
    QPoint centreOnScreen(QWidget &widget) { return widget.mapToGlobal(widget.rect().center()); }

    QTemporaryDir m_dir;
    ScopedShared<PreferenceStore> m_preferences{
        std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json"))};
    ScopedShared<CaptureHistoryStore, RecordingHistoryStore> m_store{
        std::make_shared<RecordingHistoryStore>(
            CaptureHistoryStore::Setup{.folder = m_dir.filePath("History")})};
    std::unique_ptr<X11Input> m_input;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<TrayController> m_tray;
};

TEST_F(TrayPanelX11Test, MoreKeepsThePanelsTopLeftCornerAndItsWidth)
{
    const QRect first = xClientRect();
    EXPECT_EQ(first.width(), MenuBarView::panelWidth) << "300 wide, its padding included";
    const int closedHeight = first.height();
    int openHeight = 0;
    for (int click = 1; click <= 5; ++click) {
        SCOPED_TRACE(click);
        MenuBarRow *more = row(QStringLiteral("More"));
        ASSERT_NE(more, nullptr);
        const int before = xClientRect().height();
        m_input->click(centreOnScreen(*more).x(), centreOnScreen(*more).y());
        // The window follows the group: the X server has the new height, the panel's too.
        ASSERT_TRUE(waitFor([&] {
            const QRect now = xClientRect();
            return now.height() != before && now.height() == m_tray->panel()->height();
        })) << "height "
            << xClientRect().height() << ", the panel's " << m_tray->panel()->height();
        if (click % 2 == 1)
            openHeight = openHeight ? openHeight : xClientRect().height();
        // Settled: nothing moves it afterwards.
        QCoreApplication::processEvents();
        const QRect now = xClientRect();
        EXPECT_EQ(now.topLeft(), first.topLeft())
            << "at " << now.x() << "," << now.y() << " after starting at " << first.x() << ","
            << first.y();
        EXPECT_EQ(now.width(), MenuBarView::panelWidth);
        EXPECT_EQ(now.height(), click % 2 == 1 ? openHeight : closedHeight);
    }
    EXPECT_GT(openHeight, closedHeight);
    // The longest row fits: no title is shortened, the "More" group's included.
    for (MenuBarRow *candidate : m_tray->panel()->findChildren<MenuBarRow *>()) {
        if (candidate->isVisible()) {
            EXPECT_LE(candidate->sizeHint().width(), candidate->width())
                << candidate->content().title.toStdString();
        }
    }
}

TEST_F(TrayPanelX11Test, NoRowStaysHighlightedOnceThePointerHasLeftThePanel)
{
    MenuBarRow *more = row(QStringLiteral("More"));
    ASSERT_NE(more, nullptr);
    m_input->click(centreOnScreen(*more).x(), centreOnScreen(*more).y());
    ASSERT_TRUE(waitFor([&] { return row(QStringLiteral("Record Area")) != nullptr; }));
    ASSERT_TRUE(waitFor([&] { return xClientRect().height() == m_tray->panel()->height(); }));

    // Down the rows to the last of the group, as a hand goes, then out past the panel's side.
    MenuBarRow *record = row(QStringLiteral("Record Area"));
    const QPoint on = centreOnScreen(*record);
    for (int y = centreOnScreen(*more).y(); y < on.y(); y += 8)
        m_input->moveTo(on.x(), y);
    m_input->moveTo(on.x(), on.y());
    ASSERT_TRUE(waitFor([&] { return record->isHovered(); }));
    const QRect panel = xClientRect();
    for (int x = on.x(); x < panel.right() + 120; x += 24)
        m_input->moveTo(x, on.y());

    auto highlighted = [&] {
        QStringList titles;
        for (MenuBarRow *candidate : m_tray->panel()->findChildren<MenuBarRow *>())
            if (candidate->isVisible() && candidate->isHovered())
                titles << candidate->content().title;
        return titles;
    };
    EXPECT_TRUE(waitFor([&] { return highlighted().isEmpty(); }))
        << highlighted().join(", ").toStdString();
    // As drawn: the row shows no accent fill at its middle.
    const QImage drawn = record->grab().toImage();
    const QColor middle = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    EXPECT_FALSE(middle.saturation() > 120 && middle.blue() > 150)
        << "accent at the row's middle: " << middle.name().toStdString();
}

TEST_F(TrayPanelX11Test, ACaptureUnderARestingPointerWaitsForItToLeaveBeforeTheStripShows)
{
    MenuBarRow *quit = row(QStringLiteral("Quit Vintrel"));
    ASSERT_NE(quit, nullptr);
    const QPoint on = centreOnScreen(*quit);
    m_input->moveTo(on.x() - 20, on.y());
    m_input->moveTo(on.x(), on.y());
    ASSERT_TRUE(waitFor([&] { return quit->isHovered(); }));
    const QRect before = xClientRect();

    // The first capture of the history.
    QImage pixels(40, 30, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::darkCyan);
    const Image image = Image::fromQImage(pixels, 1);
    m_model->resetEditorState(image);
    m_model->beginShot(image);
    ASSERT_EQ(m_model->history().size(), 1u);
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    MenuBarView &panel = *m_tray->panel();
    EXPECT_TRUE(panel.isLayoutHeld());
    EXPECT_FALSE(panel.recentStrip()->isVisible());
    EXPECT_EQ(centreOnScreen(*quit), on) << "the row moved under the pointer";
    EXPECT_TRUE(quit->isHovered());
    EXPECT_EQ(xClientRect(), before);

    // Off the panel: now it shows the capture, grown downwards from where it stands.
    m_input->moveTo(before.right() + 120, on.y());
    ASSERT_TRUE(waitFor([&] {
        return panel.recentStrip()->isVisible() && xClientRect().height() > before.height() &&
               xClientRect().height() == panel.height();
    })) << "the strip never came";
    EXPECT_EQ(xClientRect().topLeft(), before.topLeft());
    EXPECT_FALSE(panel.isLayoutHeld());
    EXPECT_FALSE(quit->isHovered());
}

} // namespace

namespace {

// The program's start, where the panel window opens while the history is still being read.
class TrayPanelStartX11Test : public TrayPanelX11Test {
protected:
    void SetUp() override
    {
        if (!prepare())
            return;
        // Away from where the panel opens, so no resting pointer holds its layout.
        m_input->moveTo(QGuiApplication::primaryScreen()->geometry().right() - 5,
                        QGuiApplication::primaryScreen()->geometry().bottom() - 5);
    }
};

} // namespace

// A panel window that grows before Qt has heard where the window manager put it (the first
// capture listed as the program starts) stays where the window manager put it: set to its new
// size at the position Qt still had, it went to the screen's corner, under other windows.
TEST_F(TrayPanelStartX11Test, APanelThatGrowsBeforeItIsPlacedStaysWhereTheWindowManagerPutIt)
{
    // Where the window manager puts the panel when nothing grows it early.
    install();
    if (m_tray->hasTray())
        GTEST_SKIP() << "a tray is running: the panel is a popup there";
    ASSERT_TRUE(waitFor([&] { return placed(); })) << "the panel window was never framed";
    const QRect alone = xClientRect();
    m_tray.reset();

    // Again, with a capture listed before a single event was handled.
    install();
    QImage pixels(40, 30, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::darkCyan);
    const Image image = Image::fromQImage(pixels, 1);
    m_model->resetEditorState(image);
    m_model->beginShot(image);
    MenuBarView &panel = *m_tray->panel();
    ASSERT_TRUE(waitFor([&] {
        return placed() && panel.recentStrip()->isVisible() &&
               xClientRect().height() == panel.height();
    })) << "the panel never showed the capture";
    QCoreApplication::processEvents();
    const QRect grown = xClientRect();
    EXPECT_GT(grown.height(), alone.height());
    EXPECT_EQ(grown.topLeft(), alone.topLeft())
        << "at " << grown.x() << "," << grown.y() << ", placed alone at " << alone.x() << ","
        << alone.y();
}
