// The real program with the desktop portal on its session bus, as a desktop runs it: a window
// open while the desktop turns dark shows what the program shows after a start in dark.

#include "EndToEndFixture.h"

#include "support/FakePortal.h"
#include "support/StillScreen.h"

#include <cmath>
#include <memory>
#include <optional>
#include <tuple>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

class AppearanceEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        if (!FakePortal::available())
            GTEST_SKIP() << "needs dbus-daemon";
        m_portal = std::make_unique<FakePortal>(false);
        ASSERT_TRUE(m_portal->ready()) << "the portal did not come up";
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_portal->address());
        startProgram([](PreferenceStore &) {}); // saves into the test's folder
    }

    // The client area of the visible window of ours titled `title` as the screen shows it,
    // once it holds still for a while (and, given `size`, once it has grown to that size: its
    // content has come); null when there is no such window.
    static QImage windowOnScreen(const QString &title, std::optional<QSize> size = std::nullopt)
    {
        QStringList ids;
        waitFor([&] {
            ids = visibleWindows(QStringLiteral("--name"), QStringLiteral("^%1$").arg(title));
            return !ids.isEmpty();
        });
        if (ids.isEmpty())
            return {};
        if (size)
            waitFor([&] { return clientArea(ids.front()).size() == *size; }, 20000);
        return stillScreenArea(clientArea(ids.front()));
    }

    // The program's panel (a window of its own without a tray) and Settings, side by side where
    // neither covers the other, the pointer away from both. Given `panelSize`, the panel is
    // taken once it has that size: after a start it lists the history only once it has read it.
    std::pair<QImage, QImage> panelAndSettings(std::optional<QSize> panelSize = std::nullopt)
    {
        EXPECT_EQ(launch({QStringLiteral("vintrel://settings?tab=general")}), 0);
        waitFor([] { return windowTitled(QStringLiteral("Settings")); });
        const QStringList settings =
            visibleWindows(QStringLiteral("--name"), QStringLiteral("^Settings$"));
        if (!settings.isEmpty())
            xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), settings.front(),
                     QStringLiteral("0"), QStringLiteral("0")});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("1919"), QStringLiteral("1079")});
        return {windowOnScreen(QStringLiteral("Vintrel"), panelSize),
                windowOnScreen(QStringLiteral("Settings"))};
    }

    // The mean lightness of a picture, 0 (black) to 1 (white).
    static double meanLightness(const QImage &picture)
    {
        double sum = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                sum += QColor(picture.pixel(x, y)).lightnessF();
        }
        return sum / std::max<qsizetype>(1, qsizetype(picture.width()) * picture.height());
    }

    // The share of pixels that differ visibly between two pictures of one size.
    static double differingShare(const QImage &a, const QImage &b)
    {
        qint64 differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QColor p(a.pixel(x, y));
                const QColor q(b.pixel(x, y));
                if (std::abs(p.red() - q.red()) > 16 || std::abs(p.green() - q.green()) > 16 ||
                    std::abs(p.blue() - q.blue()) > 16)
                    ++differing;
            }
        }
        return double(differing) / std::max<qsizetype>(1, qsizetype(a.width()) * a.height());
    }

    std::unique_ptr<FakePortal> m_portal;
};

} // namespace

TEST_F(AppearanceEndToEndTest, WindowsOpenWhileTheDesktopTurnsDarkShowAsAfterAStartInDark)
{
    // A capture, so the panel lists it under its "Recent" header; its thumbnail comes and goes.
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=save")}), 0);
    ASSERT_FALSE(savedPicture().isNull()) << "no capture was saved";
    ASSERT_TRUE(waitFor([] { return windowFrames().size() == 1; }, 30000))
        << "the capture's thumbnail never went";

    const auto [lightPanel, lightSettings] = panelAndSettings();
    ASSERT_FALSE(lightPanel.isNull()) << "no panel window";
    ASSERT_FALSE(lightSettings.isNull()) << "no Settings window";
    EXPECT_GT(meanLightness(lightSettings), 0.6);

    // The desktop turns dark while both are open.
    ASSERT_TRUE(m_portal->setDark(true));
    ASSERT_TRUE(waitFor(
        [] { return meanLightness(windowOnScreen(QStringLiteral("Settings"))) < 0.3; }, 20000))
        << "Settings kept their light colours";
    const QImage turnedPanel = windowOnScreen(QStringLiteral("Vintrel"));
    const QImage turnedSettings = windowOnScreen(QStringLiteral("Settings"));

    // A start in dark.
    m_first.terminate();
    ASSERT_TRUE(m_first.waitForFinished(10000));
    startProgram([](PreferenceStore &) {});
    const auto [freshPanel, freshSettings] = panelAndSettings(turnedPanel.size());
    for (const auto &[name, turned, fresh] :
         {std::tuple("panel", turnedPanel, freshPanel),
          std::tuple("Settings", turnedSettings, freshSettings)}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(fresh.size(), turned.size());
        // Pictures of the same content, so at most a few pixels of an edge apart.
        EXPECT_LT(differingShare(turned, fresh), 0.0002);
    }
}

// The file dialog is the toolkit's, not drawn by a window of ours: the program gives it the
// desktop's appearance when it opens, and the new one when the desktop switches while it is up.
TEST_F(AppearanceEndToEndTest, TheSaveDialogShowsTheDesktopsAppearanceAndFollowsItsSwitch)
{
    ASSERT_TRUE(m_portal->setDark(true));
    ASSERT_EQ(launch({QStringLiteral("vintrel://grab/fullscreen?then=saveAs")}), 0);
    const QImage opened = windowOnScreen(QStringLiteral("Save"));
    ASSERT_FALSE(opened.isNull()) << "no Save dialog";
    EXPECT_LT(meanLightness(opened), 0.3) << "the dialog opened light in a dark desktop";

    ASSERT_TRUE(m_portal->setDark(false));
    EXPECT_TRUE(
        waitFor([] { return meanLightness(windowOnScreen(QStringLiteral("Save"))) > 0.6; }, 20000))
        << "the dialog kept its dark colours in a light desktop";
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
}
