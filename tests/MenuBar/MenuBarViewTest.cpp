/*
 * Tests the menu bar panel and its helpers. It checks which rows the panel lists as the model, the
 * screen permission and the More group change, and that every symbol name the panel uses has a
 * glyph that fits its well. It also covers the recent-captures strip (when it shows, how many
 * entries it has, how they fit and how older captures are drawn) and the order in which the panel
 * closes and its commands run. The static helpers get their own cases: the recording label, the
 * window fitter and the recent-captures tooltips and crops. Each fixture test holds a fake display
 * server whose access answer is set before a MenuBarView is built or its permission is refreshed.
 */
#include "MenuBar/MenuBarView.h"
#include "App/AppCommand.h"
#include "App/CapturePreferences.h"
#include "Design/Tokens/PeltoSymbols.h"
#include "MenuBar/MenuBarRow.h"
#include "MenuBar/MenuWindowFitter.h"
#include "MenuBar/RecentCaptures.h"
#include "Platform/DisplayServer.h"
#include "support/DrainEvents.h"
#include "support/FakeDisplayServer.h"
#include "support/ModelFixture.h"

#include <QAbstractScrollArea>
#include <QLocale>

#include <algorithm>
#include <cstdlib>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

// The fake display server stays the shared DisplayServer for the whole test, so the screen-access
// answer each test sets is the one the panel reads.
class MenuBarViewTest : public ModelFixture {
protected:
    ScopedShared<DisplayServer, FakeDisplayServer> m_display;
};

// These capture rows come, in this order, after any leading rows and before the More group's rows.
const QStringList mainRows{"Capture Area",
                           "Capture Screen",
                           "Capture Window",
                           "Capture Front Window",
                           "Copy Text from Screen",
                           "Translate Area",
                           "More"};

// Builds the full visible list: the leading rows, the main rows, the More group's rows, then the
// three closing rows. For example, expected({"Grant Screen Recording…"}) gives 1 + 7 + 0 + 3 = 11
// titles.
QStringList expected(QStringList before, QStringList middle = {})
{
    QStringList all = before + mainRows + middle;
    all << "Settings\u2026"
        << "Support on Ko-fi\u2026 \u2764\uFE0F"
        << "Quit Vintrel";
    return all;
}

// The largest difference of one colour channel between two pictures of one size; 256 when the
// sizes differ.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    // 256 is one more than any channel difference can reach, so a size mismatch fails any limit of
    // 255 or less.
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // Alpha is compared as well as colour, and each difference is taken as an absolute
            // value.
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                                qAlpha(p) - qAlpha(q)})
                largest = std::max(largest, std::abs(d));
        }
    }
    return largest;
}

} // namespace

// Minutes never roll over into hours: 3725 s is 62 minutes and 5 seconds, so "62:05". 59.9 rounds
// down to 0:59, and NaN is shown as 0:00.
TEST(MenuBarViewLabel, RecordingLabelCountsWholeSecondsInMinutes)
{
    struct Case {
        double elapsed;
        const char *label;
    };
    const Case cases[] = {{0, "Recording 0:00"},
                          {59.9, "Recording 0:59"},
                          {60, "Recording 1:00"},
                          {3725, "Recording 62:05"},
                          {std::nan(""), "Recording 0:00"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(MenuBarView::recordingLabel(c.elapsed), QString::fromUtf8(c.label));
    }
}

// Without screen access the Grant row leads the list. Once access is given,
// refreshScreenPermission alone removes it, with no new view.
TEST_F(MenuBarViewTest, RowsFollowTheModelThePermissionAndTheMoreGroup)
{
    m_display->accessAnswer = {false, QStringLiteral("no X")};
    MenuBarView view(model());
    EXPECT_EQ(view.visibleRowTitles(), expected({"Grant Screen Recording\u2026"}));

    m_display->accessAnswer = {true, {}};
    view.refreshScreenPermission();
    EXPECT_EQ(view.visibleRowTitles(), expected({}));
    EXPECT_EQ(view.row("Capture Area")->content().shortcut, QStringLiteral("Ctrl+Alt+Shift+4"));
    EXPECT_EQ(view.row("More")->content().trailing, QStringLiteral("chevron.right"));

    // More opens in place; Reopen Editor only once there is a capture.
    view.row("More")->click();
    EXPECT_TRUE(view.isMoreOpen());
    EXPECT_EQ(view.row("More")->content().trailing, QStringLiteral("chevron.down"));
    EXPECT_EQ(view.visibleRowTitles(),
              expected({}, {"Scrolling Capture", "Repeat Last Area", "Delayed Capture",
                            "Record Demo", "Record Area"}));
    // The view follows the model: presenting a capture adds Reopen Editor to the open group
    // without a refresh.
    present();
    EXPECT_TRUE(view.visibleRowTitles().contains("Reopen Editor"));

    // A translate capture in flight: renamed and disabled. Recording: renamed, with its line.
    model().setCaptureTranslateInFlight(true);
    // Rows are looked up by their current title, so a renamed row is found only under its new
    // name.
    ASSERT_NE(view.row("Translating\u2026"), nullptr);
    EXPECT_FALSE(view.row("Translating\u2026")->content().isEnabled);
    model().recordingStatus().setRecording(true);
    model().recordingStatus().setElapsed(65.2);
    EXPECT_EQ(view.row("Stop Recording")->content().symbol, QStringLiteral("stop.circle"));
    // While recording, Record Area shows no shortcut.
    EXPECT_EQ(view.row("Record Area")->content().shortcut, std::nullopt);

    // A hotkey switched off leaves its row without any text.
    CapturePreferences::disableHotkey(QStringLiteral("window"));
    EXPECT_EQ(view.row("Capture Window")->content().shortcut, std::nullopt);
}

// Collects the leading and trailing symbol names of every row, with the More group both open and
// closed and with recording and translation in flight, plus the symbol of each capture-menu
// command, each name once. Every glyph must be non-empty and stay within the 18×16 well, allowing
// half a point past each edge.
TEST_F(MenuBarViewTest, EverySymbolOfThePanelIsDrawnByOurOwnGlyphs)
{
    // Icon themes rarely have these names, so a row without a glyph of ours shows an empty well.
    m_display->accessAnswer = {false, QStringLiteral("no X")};
    MenuBarView view(model());
    view.row("More")->click();
    present();
    QStringList names;
    const auto collect = [&] {
        for (MenuBarRow *row : view.findChildren<MenuBarRow *>()) {
            for (const auto &name : {row->content().symbol, row->content().trailing})
                if (name && !names.contains(*name))
                    names << *name;
        }
    };
    collect();
    view.row("More")->click(); // the closed group's chevron
    model().recordingStatus().setRecording(true);
    model().setCaptureTranslateInFlight(true);
    collect();
    for (const AppCommand command : appCommands::captureMenu)
        if (!names.contains(appCommands::symbol(command, model())))
            names << appCommands::symbol(command, model());
    EXPECT_GE(names.size(), 20);
    const QRectF well(0, 0, 18, 16);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QPainterPath glyph = peltoSymbols::glyph(name, well);
        ASSERT_FALSE(glyph.isEmpty());
        EXPECT_TRUE(well.adjusted(-0.5, -0.5, 0.5, 0.5).contains(glyph.boundingRect()));
    }
}

// Six captures are presented, and the strip must hold exactly keepCount of them. Turning history
// off followed by refresh() hides the strip.
TEST_F(MenuBarViewTest, TheRecentStripShowsOnlyWithHistoryAndAtMostKeepCount)
{
    for (int i = 0; i < 6; ++i)
        present(solidImage(40 + i, 30));
    MenuBarView view(model());
    ASSERT_TRUE(view.recentStrip()->isVisibleTo(&view));
    EXPECT_EQ(view.recentStrip()->shots().size(), std::size_t(CaptureHistoryStore::keepCount));
    model().setHistoryEnabled(false);
    view.refresh();
    EXPECT_FALSE(view.recentStrip()->isVisibleTo(&view));
}

// The panel stays open while captures are made, restored and forgotten: the strip follows.
TEST_F(MenuBarViewTest, TheRecentStripFollowsTheHistoryWhileThePanelIsOpen)
{
    // With no history the strip starts hidden and appears with the first capture while the panel
    // stays open. Its front entry is the model's newest history entry, and clearing the history
    // hides it again.
    MenuBarView view(model());
    EXPECT_FALSE(view.recentStrip()->isVisibleTo(&view));
    present(solidImage(40, 30));
    ASSERT_TRUE(view.recentStrip()->isVisibleTo(&view));
    EXPECT_EQ(view.recentStrip()->shots().size(), 1u);
    present(solidImage(50, 30));
    ASSERT_EQ(view.recentStrip()->shots().size(), 2u);
    EXPECT_EQ(view.recentStrip()->shots().front().id, model().history().front().id);
    model().clearHistory();
    EXPECT_FALSE(view.recentStrip()->isVisibleTo(&view));
}

// With the history off a capture leaves no entry, yet the editor can be reopened on it.
TEST_F(MenuBarViewTest, ReopenEditorFollowsTheCaptureWithTheHistoryOff)
{
    // History is switched off before the view exists, so the capture leaves the history empty.
    CaptureHistoryStore::setEnabled(false);
    MenuBarView view(model());
    view.row("More")->click();
    EXPECT_FALSE(view.visibleRowTitles().contains("Reopen Editor"));
    present();
    EXPECT_TRUE(model().history().empty());
    EXPECT_TRUE(view.visibleRowTitles().contains("Reopen Editor"));
}

TEST_F(MenuBarViewTest, TheRecentStripShowsEveryThumbnailWholeInsideThePanel)
{
    // Builds a panel from the current, still empty, history, shows it and drains events so its
    // layout settles, then returns its width as the baseline.
    const auto shownWidth = [&] {
        MenuBarView view(model());
        view.show();
        drainEvents();
        return view.width();
    };
    const int withoutStrip = shownWidth();
    // keepCount wide 1440×900 captures would widen the panel if the strip sized itself by them.
    for (int i = 0; i < CaptureHistoryStore::keepCount; ++i)
        present(solidImage(1440, 900));
    MenuBarView view(model());
    view.show();
    drainEvents();
    // The strip takes the panel's width; it never widens the panel.
    EXPECT_EQ(view.width(), withoutStrip);
    const auto scroll = view.recentStrip()->findChild<QAbstractScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The scroll viewport's rectangle in panel coordinates. Each thumbnail, found by its
    // accessible name, must lie wholly inside it and end before panelWidth − 6.
    const QRect shown(scroll->viewport()->mapTo(&view, QPoint(0, 0)), scroll->viewport()->size());
    int whole = 0;
    for (const QWidget *thumbnail : view.recentStrip()->findChildren<QWidget *>()) {
        if (thumbnail->accessibleName() != QStringLiteral("Recent capture"))
            continue;
        const QRect frame(thumbnail->mapTo(&view, QPoint(0, 0)), thumbnail->size());
        SCOPED_TRACE(::testing::Message()
                     << "thumbnail from " << frame.x() << " to " << frame.right() << " in "
                     << shown.x() << " to " << shown.right());
        EXPECT_TRUE(shown.contains(frame));
        EXPECT_LT(frame.right(), MenuBarView::panelWidth - 6); // inside the panel's padding
        ++whole;
    }
    EXPECT_EQ(whole, CaptureHistoryStore::keepCount);
}

// Once a newer capture comes, the strip draws an entry from its thumbnail instead of the whole
// bitmap, and it looks the same.
TEST_F(MenuBarViewTest, TheRecentStripDrawsAnOlderCaptureAsItDidWhileItWasCurrent)
{
    // A gradient whose red follows x, whose green follows y and whose blue is (x·y/7) mod 256. At
    // (720, 450) that gives red 127, green 127 and blue 46285 mod 256 = 205.
    QImage pixels(1440, 900, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            pixels.setPixel(x, y, qRgb(x * 255 / 1440, y * 255 / 900, (x * y / 7) % 256));
    }
    present(Image::fromQImage(pixels, 1));
    MenuBarView view(model());
    view.show();
    drainEvents();
    const auto thumbnails = [&] {
        std::vector<QImage> drawn;
        for (QWidget *thumbnail : view.recentStrip()->findChildren<QWidget *>()) {
            if (thumbnail->accessibleName() == QStringLiteral("Recent capture"))
                drawn.push_back(thumbnail->grab().toImage());
        }
        return drawn;
    };
    const std::vector<QImage> before = thumbnails();
    ASSERT_EQ(before.size(), 1u);

    present(solidImage(640, 480, Qt::darkRed));
    drainEvents();
    ASSERT_EQ(view.recentStrip()->shots().size(), 2u);
    // Once a newer capture exists, the older entry carries no full image, so its thumbnail is
    // drawn from the stored thumbnail.
    EXPECT_TRUE(view.recentStrip()->shots()[1].image.isNull());
    const std::vector<QImage> after = thumbnails();
    ASSERT_EQ(after.size(), 2u);
    // Blending the thumbnail's rim may round a channel the other way: one level at most.
    EXPECT_LE(largestChannelDifference(after[1], before[0]), 1);
    EXPECT_GT(largestChannelDifference(after[0], before[0]), 64);
}

// dismissThen emits dismissRequested at once and runs the command only after events are drained,
// so the command sees the panel already closing.
TEST_F(MenuBarViewTest, ACommandRowClosesThePanelFirstAndRunsOnceAfterwards)
{
    MenuBarView view(model());
    std::vector<QString> order;
    QObject::connect(&view, &MenuBarView::dismissRequested, [&] { order.push_back("dismiss"); });
    view.dismissThen([&] { order.push_back("command"); });
    EXPECT_EQ(order, std::vector<QString>{"dismiss"});
    drainEvents();
    EXPECT_EQ(order, (std::vector<QString>{"dismiss", "command"}));

    bool quit = false;
    QObject::connect(&view, &MenuBarView::quitRequested, [&] { quit = true; });
    view.row("Quit Vintrel")->click();
    EXPECT_TRUE(quit); // at once, not after the panel closes
}

// The Grant row follows the same order: it dismisses first, and the coach request comes after the
// event loop turns.
TEST_F(MenuBarViewTest, GrantScreenRecordingClosesThePanelThenAsksForTheCoach)
{
    m_display->accessAnswer = {false, QStringLiteral("no X")};
    MenuBarView view(model());
    std::vector<QString> order;
    QObject::connect(&view, &MenuBarView::dismissRequested, [&] { order.push_back("dismiss"); });
    QObject::connect(&view, &MenuBarView::grantScreenRecordingRequested,
                     [&] { order.push_back("coach"); });
    view.row("Grant Screen Recording\u2026")->click();
    EXPECT_EQ(order, std::vector<QString>{"dismiss"});
    drainEvents();
    EXPECT_EQ(order, (std::vector<QString>{"dismiss", "coach"}));
}

// A measured size of zero, or of height 1, yields no frame. Otherwise sizes round up: 299.2 ×
// 410.01 becomes 300 × 411. Under a top tray the top edge stays at y 200. Above a bottom tray the
// old bottom 500 + 380 − 1 = 879 is kept, so the top becomes 879 − 411 + 1 = 469.
TEST(MenuWindowFitter, FitsTheMeasuredSizeKeepingTheTrayEdgeAndTheScreen)
{
    using Anchor = MenuWindowFitter::Anchor;
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_FALSE(MenuWindowFitter::fit({100, 500, 280, 380}, {0, 0}, Anchor::top, screen));
    EXPECT_FALSE(MenuWindowFitter::fit({100, 500, 280, 380}, {300, 1}, Anchor::top, screen));

    // Under a top tray the top edge stays; above a bottom tray the bottom edge does.
    const auto top =
        MenuWindowFitter::fit({100, 200, 280, 380}, {299.2, 410.01}, Anchor::top, screen);
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->resized);
    EXPECT_EQ(top->frame, QRect(100, 200, 300, 411));
    const auto bottom =
        MenuWindowFitter::fit({100, 500, 280, 380}, {299.2, 410.01}, Anchor::bottom, screen);
    EXPECT_EQ(bottom->frame, QRect(100, 469, 300, 411));
    EXPECT_EQ(bottom->frame.bottom(), 879);

    // Growing past the screen's edge moves the panel back on.
    const auto clamped =
        MenuWindowFitter::fit({1800, 900, 100, 100}, {300, 400}, Anchor::top, screen);
    // At (1800, 900) a 300 × 400 frame would pass the screen's edges, so it moves to 1920 − 300 =
    // 1620 and 1080 − 400 = 680.
    EXPECT_EQ(clamped->frame, QRect(1620, 680, 300, 400));

    // Already the right size: unchanged, but still a frame to record.
    const auto same =
        MenuWindowFitter::fit({100, 200, 300, 411}, {299.6, 410.2}, Anchor::top, screen);
    // 299.6 × 410.2 rounds up to the current 300 × 411, so resized is false while the frame is
    // still returned.
    EXPECT_FALSE(same->resized);
    EXPECT_EQ(same->frame, QRect(100, 200, 300, 411));
}

// The tooltip starts with the local time, and with a title it starts with the title and a middle
// dot. The accessibility label is the title, or "Recent capture" when there is none.
TEST(RecentCaptures, TooltipsLabelsAndThumbnailCrops)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    CaptureShot shot;
    shot.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 41));
    EXPECT_TRUE(RecentCaptures::tooltip(shot, us).startsWith("9:41"));
    EXPECT_EQ(RecentCaptures::accessibilityLabel(shot), "Recent capture");
    shot.title = QStringLiteral("Invoice");
    EXPECT_TRUE(
        RecentCaptures::tooltip(shot, us).startsWith(QStringLiteral("Invoice \u00B7 9:41")));
    EXPECT_EQ(RecentCaptures::accessibilityLabel(shot), "Invoice");

    // Very wide and very tall captures are cropped to fill, not letterboxed.
    EXPECT_EQ(RecentCaptures::cropFor({480, 32}), QRectF(216, 0, 48, 32));
    // Both crops are centred 48 × 32 windows: (480 − 48) / 2 = 216 across, and (320 − 32) / 2 =
    // 144 down.
    EXPECT_EQ(RecentCaptures::cropFor({48, 320}), QRectF(0, 144, 48, 32));
}
