// The icon that the desktop entry names: in the user's hicolor theme once the program has
// started, and in the install tree's, where menus and launchers look `Icon=vintrel` up.

#include "EndToEndFixture.h"

#include <QSettings>

using namespace vintrel;

namespace {

// The pixel sizes a theme lookup finds the icon at, as <size>x<size>/apps folders of the
// hicolor theme; the scalable picture lies in scalable/apps.
const int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// What the theme holds of `name` under `theme` (a hicolor folder): each problem as a line.
QStringList problemsOf(const QString &theme, const QString &name)
{
    QStringList problems;
    // The folders a lookup searches are those the system's hicolor index lists.
    QSettings index(QStringLiteral("/usr/share/icons/hicolor/index.theme"), QSettings::IniFormat);
    const QStringList listed = index.value(QStringLiteral("Icon Theme/Directories")).toStringList();
    for (const int size : sizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!listed.isEmpty() && !listed.contains(folder))
            problems << folder + QStringLiteral(" is no folder of the theme");
        const QImage picture(QDir(theme).filePath(folder + QLatin1Char('/') + name + ".png"));
        if (picture.size() != QSize(size, size))
            problems << QStringLiteral("%1: %2×%3")
                            .arg(folder)
                            .arg(picture.width())
                            .arg(picture.height());
        else if (qAlpha(picture.pixel(size / 2, size / 2)) == 0)
            problems << folder + QStringLiteral(": nothing drawn");
    }
    QFile scalable(QDir(theme).filePath("scalable/apps/" + name + ".svg"));
    if (!scalable.open(QIODevice::ReadOnly) || !scalable.readAll().contains("<svg"))
        problems << QStringLiteral("no scalable picture");
    return problems;
}

class DesktopIconEndToEndTest : public vintrel::testing::EndToEndTest {};

TEST_F(DesktopIconEndToEndTest, TheEntrysIconIsInTheUsersThemeAfterStart)
{
    const QString entry = path("data/applications/vintrel.desktop");
    QString icon;
    ASSERT_TRUE(waitFor(
        [&] {
            QFile file(entry);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            for (const QByteArray &line : file.readAll().split('\n'))
                if (line.startsWith("Icon="))
                    icon = QString::fromUtf8(line.mid(5));
            return !icon.isEmpty();
        },
        10000));
    EXPECT_EQ(icon, "vintrel");
    const QString theme = path("data/icons/hicolor");
    EXPECT_TRUE(waitFor([&] { return problemsOf(theme, icon).isEmpty(); }, 10000))
        << problemsOf(theme, icon).join('\n').toStdString();
}

// The install rules of the build, tried into a folder of the test's own.
TEST(DesktopIconInstall, TheInstallTreeHoldsTheIconInTheHicolorTheme)
{
    QTemporaryDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(testPaths::cmake(),
                  {"--install", testPaths::buildTree(), "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    QFile entry(prefix.filePath("share/applications/vintrel.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nIcon=vintrel\n"));
    const QStringList problems = problemsOf(prefix.filePath("share/icons/hicolor"), "vintrel");
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

} // namespace
