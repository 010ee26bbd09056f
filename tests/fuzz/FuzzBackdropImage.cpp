// A custom backdrop picture: any file is either refused or read as a picture within the limits,
// without a crash and within libFuzzer's memory limit.
#include "FuzzSupport.h"
#include "Rendering/BackdropImage.h"

#include <QFile>

using namespace vintrel;

VINTREL_FUZZ_INSIDE_QT()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzz::scratchFolder().filePath(QStringLiteral("custom"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    const auto picture = backdropImage::read(path);
    if (picture) {
        FUZZ_CHECK(!picture->isNull());
        FUZZ_CHECK(picture->width() <= backdropImage::maxPixelSide &&
                   picture->height() <= backdropImage::maxPixelSide);
    }
    return 0;
}
