// Requests that reach the real program together, through the launcher users start: URLs of
// many launches at once while it runs, and many launches at once with nothing running yet.
// Each request keeps its own result.

#include "EndToEndFixture.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QSet>
#include <QUrl>

#include <memory>
#include <vector>

using namespace vintrel;

namespace {

constexpr int pictureCount = 20;
const QSize pictureSize(48, 32);

class TogetherEndToEndTest : public vintrel::testing::EndToEndTest {
protected:
    // Each test starts what it needs.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
    }
    void TearDown() override
    {
        for (const auto &launch : m_launches) {
            if (launch->state() != QProcess::NotRunning) {
                launch->terminate();
                if (!launch->waitForFinished(10000))
                    launch->kill();
            }
        }
        EndToEndTest::TearDown();
    }

    // Saves go to the test's folder as the picture stands: no frame, nothing on the clipboard.
    static void plainSaves(PreferenceStore &store)
    {
        store.setBool(QStringLiteral("autoCopy"), false);
        store.setBool(QStringLiteral("applyFrameOnExport"), false);
    }

    static QRgb colourOf(int index) { return QColor::fromHsv(index * 17, 220, 230).rgb(); }

    // One picture of one colour each, and the URL that loads and saves it.
    QStringList loadURLs()
    {
        QDir().mkpath(path("pictures"));
        QStringList urls;
        for (int i = 0; i < pictureCount; ++i) {
            QImage picture(pictureSize, QImage::Format_RGB32);
            picture.fill(colourOf(i));
            const QString file = path("pictures") + QStringLiteral("/picture %1.png").arg(i);
            EXPECT_TRUE(picture.save(file));
            urls << QStringLiteral("vintrel://load/file?path=%1&then=save")
                        .arg(QString::fromUtf8(QUrl::toPercentEncoding(file, "/")));
        }
        return urls;
    }

    // Starts one launch per URL, all at once.
    void launchTogether(const QStringList &urls)
    {
        for (const QString &url : urls) {
            auto launch = std::make_unique<QProcess>();
            launch->setProcessEnvironment(m_env);
            launch->setProcessChannelMode(QProcess::ForwardedChannels);
            launch->start(testPaths::program(), {url});
            m_launches.push_back(std::move(launch));
        }
    }
    int finishedWithSuccess() const
    {
        int count = 0;
        for (const auto &launch : m_launches) {
            count += launch->state() == QProcess::NotRunning &&
                     launch->exitStatus() == QProcess::NormalExit && launch->exitCode() == 0;
        }
        return count;
    }
    int stillRunning() const
    {
        int count = 0;
        for (const auto &launch : m_launches)
            count += launch->state() != QProcess::NotRunning;
        return count;
    }

    // The colours of the whole pictures in the screenshots folder, once `count` are there;
    // a picture of the wrong size, or of more than one colour, reads as 0.
    QList<QRgb> savedColours(int count) const
    {
        QList<QRgb> colours;
        waitFor(
            [&] {
                colours.clear();
                const QDir shots(shotsFolder());
                for (const QString &name : shots.entryList({"*.png"}, QDir::Files)) {
                    QImage picture;
                    if (!picture.load(shots.filePath(name)))
                        return false;
                    colours << uniformColour(picture);
                }
                return colours.size() >= count;
            },
            60000);
        return colours;
    }
    static QRgb uniformColour(const QImage &picture)
    {
        if (picture.size() != pictureSize)
            return 0;
        const QRgb first = picture.pixel(0, 0);
        for (const QPoint at : {QPoint(pictureSize.width() - 1, pictureSize.height() - 1),
                                QPoint(pictureSize.width() / 2, pictureSize.height() / 2)}) {
            if (picture.pixel(at) != first)
                return 0;
        }
        return first | 0xff000000;
    }
    static QSet<QRgb> allColours()
    {
        QSet<QRgb> colours;
        for (int i = 0; i < pictureCount; ++i)
            colours << (colourOf(i) | 0xff000000);
        return colours;
    }

    std::vector<std::unique_ptr<QProcess>> m_launches;
};

} // namespace

TEST_F(TogetherEndToEndTest, URLsHandedOverTogetherEachSaveTheirOwnPicture)
{
    startProgram(plainSaves);
    launchTogether(loadURLs());
    EXPECT_TRUE(waitFor([&] { return finishedWithSuccess() == pictureCount; }, 60000))
        << finishedWithSuccess() << " of the launches handed their URL over";

    const QList<QRgb> colours = savedColours(pictureCount);
    EXPECT_EQ(colours.size(), pictureCount);
    EXPECT_EQ(QSet<QRgb>(colours.begin(), colours.end()), allColours());
}

TEST_F(TogetherEndToEndTest,
       LaunchesMadeTogetherWithNothingRunningBecomeOneProgramThatTakesEveryURL)
{
    prepareProfile(plainSaves);
    launchTogether(loadURLs());
    // One launch becomes the program and runs on; every other one hands its URL to it, also
    // while it is still starting.
    EXPECT_TRUE(waitFor([&] { return finishedWithSuccess() == pictureCount - 1; }, 90000))
        << finishedWithSuccess() << " of the launches handed their URL over";
    EXPECT_EQ(stillRunning(), 1);

    const QList<QRgb> colours = savedColours(pictureCount);
    EXPECT_EQ(colours.size(), pictureCount);
    EXPECT_EQ(QSet<QRgb>(colours.begin(), colours.end()), allColours());
}
