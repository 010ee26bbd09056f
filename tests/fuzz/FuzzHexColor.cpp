// Colour texts: any text reads as an opaque colour, and the colour's own text reads back as the
// same colour. The input is read both as UTF-8 and as raw UTF-16, so lone surrogates come in.
#include "FuzzSupport.h"
#include "Markup/HexColor.h"

#include <cstring>

using namespace vintrel;

namespace {

void check(const QString &text)
{
    const QColor color = colorFromPeltoHex(text);
    FUZZ_CHECK(color.isValid() && color.alpha() == 255);
    const QString hex = peltoHex(color);
    FUZZ_CHECK(hex.size() == 7 && hex.startsWith(u'#') && hex == hex.toUpper());
    FUZZ_CHECK(colorFromPeltoHex(hex) == color);
    FUZZ_CHECK(peltoHex(colorFromPeltoHex(hex)) == hex);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    check(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * sizeof(QChar));
    check(units);
    return 0;
}
