// Saves the same large picture into a folder again and again, as automatic saves do, until it
// is killed. Prints "ready" once the picture is made, then "saved <file name>" after each save,
// each line written with one call.
//
// save_crash_child <folder>

#include "Rendering/ExportService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include <random>
#include <unistd.h>

using namespace vintrel;

namespace {

void report(const QByteArray &line)
{
    const QByteArray text = line + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, text.constData(), text.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // Noise compresses badly, so the file is large and its write takes a while.
    QImage bitmap(1200, 900, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(std::random_device{}());
    for (int y = 0; y < bitmap.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            line[x] = 0xff000000u | (rng() & 0xffffffu);
    }
    const Image image = Image::fromQImage(bitmap, 1);
    const ExportService::FileFormat png{QStringLiteral("image/png"), QStringLiteral("png"), {}};
    report("ready");
    for (;;) {
        const auto saved = ExportService::saveToFolder(image, png, folder, std::nullopt);
        if (!saved)
            return 1;
        report("saved " + QFileInfo(*saved).fileName().toUtf8());
    }
}
