// Renders the design gallery on the X server and checks the picture it saves.

#include "support/TestPaths.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

TEST(DesignGallery, RendersEveryComponentToAPicture)
{
    const QString gallery = testPaths::gallery();
    ASSERT_TRUE(QFileInfo::exists(gallery)) << "gallery not built at " << gallery.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString output = dir.filePath(QStringLiteral("gallery.png"));
    QProcess process;
    process.start(gallery, {QStringLiteral("--render"), output});
    ASSERT_TRUE(process.waitForFinished(30000)) << "gallery did not finish";
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    const QImage image(output);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1000);
    EXPECT_GE(image.height(), 900);
    // Light on the left, dark on the right, and plenty of different colours in between.
    EXPECT_GT(image.pixelColor(10, 10).lightness(), 200);
    EXPECT_LT(image.pixelColor(image.width() - 10, 10).lightness(), 60);
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 500u);
}
