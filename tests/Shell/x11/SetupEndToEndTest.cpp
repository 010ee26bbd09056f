// The first-run setup as a user meets it on an X server without the XTEST extension: the real
// program on a private Xvfb started without it, its window read from that server's screen.

#include "Intelligence/Recognition/TesseractRecognizer.h"

#include "EndToEndFixture.h"

#include <QImage>
#include <QProcess>

namespace vintrel::testing {
namespace {

class SetupEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        m_display = startXServer(m_server, QStringLiteral("1280x800"), {"-extension", "XTEST"});
        ASSERT_FALSE(m_display.isEmpty()) << "Xvfb never came up";
        m_environment.insert(QStringLiteral("DISPLAY"), m_display);
        startProgram();
    }
    void TearDown() override
    {
        EndToEndTest::TearDown();
        m_server.terminate();
        if (!m_server.waitForFinished(10000))
            m_server.kill();
    }

    // A tool's output on the private server.
    QByteArray onServer(const QString &program, const QStringList &arguments)
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(env);
        tool.start(program, arguments);
        if (!tool.waitForFinished(10000))
            tool.kill();
        return tool.readAllStandardOutput();
    }

    QProcess m_server;
    QString m_display;
};

// How much a square of the picture varies: a drawn symbol has dark and light pixels, an empty
// disc has none.
int spread(const QImage &picture, const QRect &square)
{
    int lightest = 0;
    int darkest = 255;
    for (int y = square.top(); y <= square.bottom(); ++y) {
        for (int x = square.left(); x <= square.right(); ++x) {
            if (!picture.rect().contains(x, y))
                continue;
            const int grey = qGray(picture.pixel(x, y));
            lightest = std::max(lightest, grey);
            darkest = std::min(darkest, grey);
        }
    }
    return lightest - darkest;
}

} // namespace

TEST_F(SetupEndToEndTest, WithoutXtestTheSetupSaysWhatTheXServerLacksAndOffersNoGrant)
{
    // The setup opens by itself when something the program needs is missing.
    QString id;
    ASSERT_TRUE(waitFor(
        [&] {
            id = QString::fromLatin1(onServer(QStringLiteral("xdotool"),
                                              {"search", "--onlyvisible", "--name", "^Set Up "}))
                     .section(u'\n', 0, 0)
                     .trimmed();
            return !id.isEmpty();
        },
        20000))
        << "no setup window";
    // Its cards have faded in once the window stands still.
    QImage picture;
    QByteArray previous;
    ASSERT_TRUE(waitFor(
        [&] {
            const QByteArray bytes = onServer(QStringLiteral("import"), {"-window", id, "png:-"});
            const bool still = !bytes.isEmpty() && bytes == previous;
            previous = bytes;
            return still && picture.loadFromData(bytes, "PNG");
        },
        20000));

    TesseractRecognizer reader;
    const auto lines = reader.lines(Image::fromQImage(picture));
    ASSERT_TRUE(lines) << lines.error().message().toStdString();
    QString text;
    std::optional<Rect> xtestTitle;
    std::optional<Rect> screenTitle;
    for (const OCRHit &hit : *lines) {
        text += hit.text + QLatin1Char('\n');
        if (hit.text.contains(QLatin1String("XTEST extension")))
            xtestTitle = hit.box;
        if (hit.text.contains(QLatin1String("Reading the screen")))
            screenTitle = hit.box;
    }
    SCOPED_TRACE(text.toStdString());
    // The reason is the card's own text, in this platform's words.
    EXPECT_TRUE(xtestTitle);
    EXPECT_TRUE(screenTitle);
    EXPECT_TRUE(text.contains(QLatin1String("no XTEST extension")));
    for (const char *absent : {"Allow permissions", "Allow accessibility", "Allow screen"})
        EXPECT_FALSE(text.contains(QLatin1String(absent))) << absent;

    // Each card's symbol is drawn in its round well, left of the card's title. The cards line
    // up; the first title's left edge places both wells (a drawn symbol may be read as a
    // letter at the start of its title's line).
    ASSERT_TRUE(screenTitle && xtestTitle);
    for (const auto &title : {screenTitle, xtestTitle}) {
        // Boxes have their origin at the bottom-left; the well's centre is 35 points left of
        // the title and level with its first line.
        const int top = picture.height() - int(title->maxY());
        const int x = int(screenTitle->minX()) - 35;
        // The reader's box may take in what stands beside the title: the well is looked for
        // a little above and below.
        int most = 0;
        for (int y = top - 24; y <= top + 40; y += 2)
            most = std::max(most, spread(picture, QRect(x - 8, y - 8, 17, 17)));
        EXPECT_GT(most, 60) << "an empty well left of the title at " << x << "," << top;
    }
}

} // namespace vintrel::testing
