/*
 * Captures the real display of the test X server with auto-save on and checks the PNG it writes:
 * its size matches the primary screen's native frame, and the inside of an orange test window is
 * all orange. QuietViews keeps the editor and popover from opening, and the fixture's shared
 * preference store, scheduler, history, clipboard and logger all point into one temporary folder
 * so the run touches no user files.
 */
#include "App/AppModel.h"
#include "App/CaptureHistoryStore.h"
#include "App/CapturePreferences.h"
#include "App/CaptureViews.h"
#include "Foundation/DiagnosticLogger.h"
#include "Foundation/PreferenceStore.h"
#include "support/FakePlatform.h"
#include "support/ManualScheduler.h"
#include "support/ScopedShared.h"
#include "support/X11TestWindow.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vintrel;
using vintrel::testing::ScopedShared;

namespace {

constexpr QRgb orange = 0xffe08010;

// Nothing opens after the capture: the test looks at the saved file.
class QuietViews final : public CaptureViews {
public:
    void presentEditor(const Image &, AppModel &) override {}
    void showPopover(const Image &, const Image &, AppModel &) override {}
};

class CaptureDisplayX11Test : public X11ConnectionTest {
protected:
    QTemporaryDir folder;
    ScopedShared<PreferenceStore> preferences{
        std::make_shared<PreferenceStore>(folder.filePath(QStringLiteral("preferences.json")))};
    ScopedShared<Scheduler, vintrel::testing::ManualScheduler> scheduler;
    ScopedShared<CaptureHistoryStore> history{std::make_shared<CaptureHistoryStore>(
        CaptureHistoryStore::Setup{.folder = folder.filePath(QStringLiteral("History"))})};
    ScopedShared<Clipboard, vintrel::testing::FakeClipboard> clipboard;
    ScopedShared<CaptureViews, QuietViews> views;
    ScopedShared<DiagnosticLogger> logger{std::make_shared<DiagnosticLogger>(
        DiagnosticLogger::Setup{nullptr, [this] { return folder.filePath(QStringLiteral("logs")); },
                                [] { return QDateTime::currentDateTime(); }})};
};

} // namespace

TEST_F(CaptureDisplayX11Test, ADisplayCaptureWithAutoSaveWritesThePictureOfTheScreen)
{
    DisplayServer &server = DisplayServer::shared();
    const std::vector<ScreenInfo> screens = server.screens();
    ASSERT_FALSE(screens.empty());
    const X11TestWindow window(*x, Rect(200, 150, 320, 240), orange, "VintrelTarget");
    // Waits until the window is mapped; the returned info gives its client rectangle as the
    // display server reports it.
    const std::optional<WindowInfo> shown = window.waitUntilShown(server);
    ASSERT_TRUE(shown);

    const QString saved = folder.filePath(QStringLiteral("Screenshots"));
    CapturePreferences::setScreenshotsFolder(saved);
    CapturePreferences::setAutoSave(true);
    CapturePreferences::setAutoCopy(false);
    AppModel model;
    model.captureDisplay();
    // On timeout the model's status is printed, since it holds any capture or save failure.
    ASSERT_TRUE(waitFor([&] { return !QDir(saved).entryList(QDir::Files).isEmpty(); }, 15000))
        << model.status().toStdString();

    const QStringList files = QDir(saved).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.front().endsWith(QStringLiteral(".png")));
    QImage picture;
    // Loading is retried until it succeeds, in case the listing shows the file before it can be
    // read.
    ASSERT_TRUE(waitFor([&] { return picture.load(QDir(saved).filePath(files.front())); }));
    const ScreenInfo &primary = screens.front();
    EXPECT_EQ(picture.size(), primary.nativeFrame.size.toQt().toSize());
    // Moves the client rectangle to the primary frame's origin and trims 4 pixels per side so
    // window edges are not checked; with the frame at 0,0 and the client at 200,150 size 320×240,
    // the checked area is 204,154 size 312×232.
    const QRect client =
        shown->nativeClientRect.offsetBy(-primary.nativeFrame.minX(), -primary.nativeFrame.minY())
            .toQt()
            .toRect()
            .adjusted(4, 4, -4, -4);
    EXPECT_TRUE(allPixels(picture, client, orange));
    EXPECT_EQ(model.status(), QStringLiteral("Ready"));
}
