#include "Capture/ScrollingCapture.h"
#include "StripePage.h"
#include "support/FakeScroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace vintrel;
using vintrel::testing::FakePage;
using vintrel::testing::FakeScroller;
using vintrel::testing::StripePage;

namespace {

// One capture over a fake page, with the pauses counted instead of slept.
struct CaptureRun {
    FakePage page;
    std::shared_ptr<FakeScroller> scroller = std::make_shared<FakeScroller>(page);
    std::shared_ptr<ScrollingStopFlags> flags = std::make_shared<ScrollingStopFlags>();
    ScrollingCapture::Settings settings;
    std::stop_source finish;
    int pauses = 0;

    Result<Image, ScrollingCaptureError> capture()
    {
        ScrollingCapture::Setup setup;
        setup.pageSource = [this] { return page.capture(); };
        setup.scroller = scroller;
        setup.pause = [this](double seconds) {
            EXPECT_DOUBLE_EQ(seconds, ScrollingCapture::pauseSeconds);
            ++pauses;
        };
        setup.stopFlags = flags;
        setup.finish = finish.get_token();
        return ScrollingCapture::capture(CaptureScreen{}, Rect(0, 0, 100, 100), settings, setup);
    }
};

// The rows [top, top + rows) of the tall page, as the capture should show them.
bool showsRows(const Image &image, const QImage &tall, int top, int rows, int imageTop = 0)
{
    return image.bitmap().copy(0, imageTop, tall.width(), rows) ==
           tall.copy(0, top, tall.width(), rows).convertToFormat(image.bitmap().format());
}

} // namespace

TEST(ScrollingCaptureTest, StitchesEveryPartOfThePageOnceAndInOrder)
{
    struct Case {
        const char *name;
        int stripes;
        int scale;
        int rowsPerClick;
        bool reverse;
        bool wheelInverted; // the page moves the other way, as reverse scroll expects
    };
    // Steps of 7 rows, then 133: 60 stripes (1632 rows) end on a step of 95 rows; 57 stripes
    // (1544 rows) on a step of 7, the page overlapping more than 96 % of itself.
    const Case cases[] = {
        {"exact joins", 60, 1, 7, false, false},
        {"a short last step", 57, 1, 7, false, false},
        {"pages of scale 2", 60, 2, 9, false, false},
        {"reverse scroll", 60, 1, 7, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRun run;
        run.page.tall = StripePage::draw(160, c.stripes, c.scale);
        run.page.scale = c.scale;
        run.page.viewRows = 200 * c.scale;
        run.page.rowsPerClick = c.wheelInverted ? -c.rowsPerClick : c.rowsPerClick;
        run.settings.reverseScroll = c.reverse;
        run.settings.pages = 100;
        run.settings.maximumHeight = 1'000'000;

        const auto result = run.capture();
        ASSERT_TRUE(result) << result.error().message().toStdString();
        // The whole page, pixel for pixel: no row doubled or lost at any join.
        ASSERT_EQ(result->pixelHeight(), run.page.tall.height());
        EXPECT_TRUE(showsRows(result.value(), run.page.tall, 0, run.page.tall.height()));
        EXPECT_DOUBLE_EQ(result->size().height, double(run.page.tall.height()) / c.scale);
        EXPECT_DOUBLE_EQ(result->pixelScale(), c.scale);

        // One click first, then as many as move the page about 0.65 of its height.
        ASSERT_GE(run.scroller->clicks.size(), 3u);
        const int sign = c.reverse ? -1 : 1;
        EXPECT_EQ(run.scroller->clicks[0], sign);
        const int planned = int(std::lround(0.65 * run.page.viewRows / c.rowsPerClick));
        EXPECT_EQ(run.scroller->clicks[1], sign * std::min(planned, 20));
        EXPECT_EQ(run.pauses, int(run.scroller->clicks.size()));
    }
}

TEST(ScrollingCaptureTest, EndsAsTheUserOrThePageSays)
{
    enum class Stop {
        none,
        doneAtStart,
        escapeAfterScroll2,
        pointerNeverOnPage,
        pointerLeavesAfter2,
        doneAfterScroll3,
        finishAfterScroll3
    };
    struct Case {
        const char *name;
        int rowsPerClick;
        int pages;
        Stop stop;
        std::map<int, int> jumps;
        std::optional<ScrollingCaptureError::Kind> error;
        int scrolls;       // wheel turns made
        int keptRows = -1; // rows of the tall page the result shows from the top, if contiguous
    };
    // Page 2 after 7 rows (one click), then 19 clicks move each later page 133 rows.
    const Case cases[] = {
        {"a page that never moves",
         0,
         24,
         Stop::none,
         {},
         ScrollingCaptureError::Kind::noScroll,
         1},
        {"Done before the first scroll", 7, 24, Stop::doneAtStart, {}, std::nullopt, 0, 200},
        {"Done after three scrolls",
         7,
         24,
         Stop::doneAfterScroll3,
         {},
         std::nullopt,
         3,
         200 + 7 + 133 * 2},
        {"the program's quit keeps the pages as Done does",
         7,
         24,
         Stop::finishAfterScroll3,
         {},
         std::nullopt,
         3,
         200 + 7 + 133 * 2},
        {"Escape drops the pages",
         7,
         24,
         Stop::escapeAfterScroll2,
         {},
         ScrollingCaptureError::Kind::cancelled,
         2},
        // Not one click reached the page: the first page alone would pass for all of it.
        {"the pointer was never on the page",
         7,
         24,
         Stop::pointerNeverOnPage,
         {},
         ScrollingCaptureError::Kind::noScroll,
         0},
        {"the pointer left the page",
         7,
         24,
         Stop::pointerLeavesAfter2,
         {},
         std::nullopt,
         2,
         200 + 7 + 133},
        {"one page", 7, 1, Stop::none, {}, std::nullopt, 0, 200},
        {"no page reads as one", 7, 0, Stop::none, {}, std::nullopt, 0, 200},
        {"page count", 7, 4, Stop::none, {}, std::nullopt, 3, 200 + 7 + 133 * 2},
        // Two pages in a row that join nothing: the first is kept below the others, the
        // second dropped, and the capture ends.
        {"two unmatched jumps", 7, 24, Stop::none, {{2, 600}, {3, 1000}}, std::nullopt, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CaptureRun run;
        run.page.tall = StripePage::draw(160, 60);
        run.page.rowsPerClick = c.rowsPerClick;
        run.page.jumps = c.jumps;
        run.settings.pages = c.pages;
        run.flags->done = c.stop == Stop::doneAtStart;
        if (c.stop == Stop::pointerLeavesAfter2)
            run.scroller->reachesForScrolls = 2;
        if (c.stop == Stop::pointerNeverOnPage)
            run.scroller->reachesForScrolls = 0;
        run.scroller->afterScroll = [&](int scroll) {
            if (c.stop == Stop::escapeAfterScroll2 && scroll == 2)
                run.flags->cancelled = true;
            if (c.stop == Stop::doneAfterScroll3 && scroll == 3)
                run.flags->done = true;
            if (c.stop == Stop::finishAfterScroll3 && scroll == 3)
                run.finish.request_stop();
        };

        const auto result = run.capture();
        EXPECT_EQ(int(run.scroller->clicks.size()), c.scrolls);
        if (c.error) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), *c.error);
            // Turning the other way would not help a page the wheel never reached.
            if (c.stop == Stop::pointerNeverOnPage) {
                EXPECT_EQ(result.error().message(),
                          QStringLiteral("The page did not scroll: the pointer was not over it. "
                                         "Keep the pointer on the page while it is captured."));
            } else if (*c.error == ScrollingCaptureError::Kind::noScroll) {
                EXPECT_EQ(
                    result.error().message(),
                    QStringLiteral("The page did not scroll. Try reverse scroll in Settings."));
            }
            continue;
        }
        ASSERT_TRUE(result) << result.error().message().toStdString();
        if (c.keptRows >= 0) {
            ASSERT_EQ(result->pixelHeight(), c.keptRows);
            EXPECT_TRUE(showsRows(result.value(), run.page.tall, 0, c.keptRows));
        }
    }
}

TEST(ScrollingCaptureTest, KeepsTheFirstUnmatchedPageBelowTheOthers)
{
    CaptureRun run;
    run.page.tall = StripePage::draw(160, 60);
    run.page.jumps = {{2, 600}, {3, 1000}};
    const auto result = run.capture();
    ASSERT_TRUE(result);
    // Pages at 0 and 7, then the jump to 600 placed under them without overlap.
    ASSERT_EQ(result->pixelHeight(), 207 + 200);
    EXPECT_TRUE(showsRows(result.value(), run.page.tall, 0, 207));
    EXPECT_TRUE(showsRows(result.value(), run.page.tall, 600, 200, 207));
}

TEST(ScrollingCaptureTest, StopsOnceTheStitchedImageIsTallerThanTheLimitInPixels)
{
    // 200-point pages at scale 2: 400 rows, then steps of 7 rows and of 20 clicks, 140 rows
    // (407, 547, 687, 827, 967, 1107). The limit counts pixels, not points, and the page that
    // passes it is kept.
    for (const auto &[limit, rows] :
         {std::pair{1000, 1107}, std::pair{967, 1107}, std::pair{966, 967}}) {
        SCOPED_TRACE(limit);
        CaptureRun run;
        run.page.tall = StripePage::draw(160, 60, 2);
        run.page.scale = 2;
        run.page.viewRows = 400;
        run.settings.maximumHeight = limit;
        const auto result = run.capture();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->pixelHeight(), rows);
        EXPECT_TRUE(showsRows(result.value(), run.page.tall, 0, rows));
    }
}

TEST(ScrollingCaptureTest, FailuresEndTheCaptureWithTheirMessage)
{
    CaptureRun failingPage;
    failingPage.page.tall = StripePage::draw(160, 60);
    failingPage.page.failingCapture = 2;
    const auto pageError = failingPage.capture();
    ASSERT_FALSE(pageError);
    EXPECT_EQ(pageError.error().kind(), ScrollingCaptureError::Kind::capture);
    EXPECT_EQ(pageError.error().message(), QStringLiteral("The X server refused the request."));

    EXPECT_EQ(ScrollingCaptureError::noScroll().message(),
              QStringLiteral("The page did not scroll. Try reverse scroll in Settings."));
}

TEST(ScrollingCaptureTest, StitchLaysEachPageOverTheBandItSharesWithTheOneBefore)
{
    // Two 1000-row pages sharing 350 rows: 1650 rows, the second page's top 650 rows down and
    // the shared rows drawn from the second page.
    QImage first(40, 1000, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::red);
    QImage second(40, 1000, QImage::Format_ARGB32_Premultiplied);
    second.fill(Qt::blue);
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const auto stitched = ScrollingCapture::stitch(
            {Image::fromQImage(first, scale), Image::fromQImage(second, scale)}, {350});
        ASSERT_TRUE(stitched);
        EXPECT_EQ(stitched->pixelHeight(), 1650);
        EXPECT_EQ(stitched->size(), Size(40.0 / scale, 1650.0 / scale));
        EXPECT_EQ(stitched->bitmap().pixel(5, 649), QColor(Qt::red).rgb());
        EXPECT_EQ(stitched->bitmap().pixel(5, 650), QColor(Qt::blue).rgb());
    }
    EXPECT_EQ(ScrollingCapture::stitchedHeight(
                  {Image::fromQImage(first), Image::fromQImage(second), Image::fromQImage(first)},
                  {350, 0}),
              2650);
}
