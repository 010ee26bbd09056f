// URLs that reach the real program while another request is under way: each capture a URL
// asks for runs that URL's own after-capture actions, whatever else comes meanwhile, and a
// request turned down for another leaves a log line that says why.

#include "EndToEndFixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QRegularExpression>

#include <memory>
#include <ostream>
#include <vector>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

struct Overlap {
    const char *name;
    // The URLs of the first launch, handled in this order; with `copies` above 1, that many
    // launches each send them, all at once.
    QStringList first;
    int copies = 1;
    // Sent once the first launch's countdown shows and before its capture is taken.
    QString during{};
    // The first launch opens the area picker: a drag picks an area.
    bool drag = false;
    // Captures taken and files saved; -1: as many as the requests not turned down.
    int captures = 1;
    // Each in exactly one line of the log (repeats counted).
    QStringList lines{};
    // Requests that end without their capture, each with a line "No capture for the URL …".
    int turnedDown = 0;
    // The reason every such line gives, when they are many.
    QString why{};
};

void PrintTo(const Overlap &row, std::ostream *out)
{
    *out << row.name;
}

const QString noCapture = QStringLiteral("No capture for the URL ");

class OverlappingRequestsEndToEndTest : public EndToEndTest,
                                        public ::testing::WithParamInterface<Overlap> {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        // The clipboard stays out of it: only the actions asked for act.
        startProgram([](PreferenceStore &store) { store.setBool("autoCopy", false); });
    }

    // How many times the log holds a line with `text`, a run of repeats written as one line
    // counted as the times it stands for.
    int timesLogged(const QString &text) const
    {
        static const QRegularExpression repeated(QStringLiteral("Repeated (\\d+) more times: "));
        int times = 0;
        for (const QString &line : logLinesWith(text)) {
            const auto match = repeated.match(line);
            times += match.hasMatch() ? match.captured(1).toInt() : 1;
        }
        return times;
    }
    QStringList pictures() const
    {
        return QDir(shotsFolder()).entryList({QStringLiteral("*.png")}, QDir::Files);
    }
    // Runs `copies` launches that each send `urls`, all at once, to their ends.
    void launchAtOnce(const QStringList &urls, int copies)
    {
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int i = 0; i < copies; ++i) {
            auto launch = std::make_unique<QProcess>();
            launch->setProcessEnvironment(m_env);
            launch->start(testPaths::program(), urls);
            launches.push_back(std::move(launch));
        }
        for (const auto &launch : launches) {
            ASSERT_TRUE(launch->waitForFinished(20000));
            EXPECT_EQ(launch->exitCode(), 0);
        }
    }
};

} // namespace

TEST_P(OverlappingRequestsEndToEndTest, EachCaptureRunsItsOwnActionsOrTheLogSaysWhyNot)
{
    const Overlap row = GetParam();
    const QStringList before = visibleWindows(QStringLiteral("--classname"), "^vintrel$");
    launchAtOnce(row.first, row.copies);
    if (HasFatalFailure())
        return;
    if (!row.during.isEmpty()) {
        // The countdown's badge is up: the capture is under way.
        ASSERT_TRUE(waitFor(
            [&] {
                return visibleWindows(QStringLiteral("--classname"), "^vintrel$").size() >
                       before.size();
            },
            10000))
            << "the countdown never showed";
        ASSERT_EQ(launch({row.during}), 0);
        // Handled before the capture is taken, or the row shows nothing.
        ASSERT_TRUE(waitFor(
            [&] {
                return windowTitled(QStringLiteral("Settings")) ||
                       !logLinesWith(QStringLiteral("Refused the URL ") + row.during).isEmpty();
            },
            10000))
            << row.during.toStdString() << " was never handled";
        ASSERT_EQ(timesLogged(QStringLiteral("Captured ")), 0)
            << "the countdown ended before " << row.during.toStdString() << " came";
    }
    if (row.drag) {
        ASSERT_TRUE(waitFor(overlayShown, 10000)) << "the area picker never showed";
        drag(QPoint(300, 250), QPoint(700, 550));
    }

    const int requests = int(row.first.size()) * row.copies;
    int captures = 0;
    int turnedDown = 0;
    // Every request has ended, with its capture or a line, and every file is whole.
    const bool ended = waitFor(
        [&] {
            captures = timesLogged(QStringLiteral("Captured "));
            turnedDown = timesLogged(noCapture);
            const bool counted = row.captures < 0
                                     ? captures + turnedDown == requests
                                     : captures == row.captures && turnedDown == row.turnedDown;
            const QStringList files = pictures();
            return counted && files.size() == captures &&
                   std::all_of(files.begin(), files.end(), [&](const QString &name) {
                       return !QImage(QDir(shotsFolder()).filePath(name)).isNull();
                   });
        },
        30000);
    ASSERT_TRUE(ended) << captures << " captures, " << pictures().size() << " files, " << turnedDown
                       << " turned down:\n"
                       << logLinesWith(QStringLiteral("URL")).join('\n').toStdString();
    RecordProperty("captures", captures);
    RecordProperty("turnedDown", turnedDown);
    EXPECT_GE(captures, 1);
    for (const QString &line : row.lines)
        EXPECT_EQ(timesLogged(line), 1)
            << line.toStdString() << " in\n"
            << logLinesWith(QStringLiteral("URL")).join('\n').toStdString();
    if (!row.why.isEmpty()) {
        EXPECT_EQ(timesLogged(row.why), timesLogged(noCapture))
            << logLinesWith(noCapture).join('\n').toStdString();
    }
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, OverlappingRequestsEndToEndTest,
    ::testing::Values(
        Overlap{"TwoAreaGrabsAtOnce",
                {"vintrel://grab/area?then=save", "vintrel://grab/area?then=pin"},
                1,
                {},
                true,
                1,
                {"No capture for the URL vintrel://grab/area?then=pin: another pick is still "
                 "under way"},
                1},
        Overlap{"ADelayedGrabAndASettingsURL",
                {"vintrel://grab/delayed?seconds=8&then=save"},
                1,
                "vintrel://settings?tab=general"},
        Overlap{"ADelayedGrabAndARefusedURL",
                {"vintrel://grab/delayed?seconds=4&then=save"},
                1,
                "vintrel://nonsense",
                false,
                1,
                {"Refused the URL vintrel://nonsense: no route is named \"nonsense\""}},
        Overlap{"TwoDelayedGrabsAtOnce",
                {"vintrel://grab/delayed?seconds=2&then=pin",
                 "vintrel://grab/delayed?seconds=2&then=save"},
                1,
                {},
                false,
                1,
                {"No capture for the URL vintrel://grab/delayed?seconds=2&then=pin: a newer "
                 "delayed capture took its place"},
                1},
        Overlap{"TwentyFullscreenGrabsAtOnce",
                {"vintrel://grab/fullscreen?then=save"},
                20,
                {},
                false,
                -1,
                {},
                0,
                ": another pick is still under way"}),
    [](const ::testing::TestParamInfo<Overlap> &info) { return std::string(info.param.name); });
