// QR codes in an image, read by ZXing.
#include "Intelligence/Recognition/OCRService.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QtGlobal>

namespace vintrel {

std::vector<QString> OCRService::qrCodes(const Image &image)
{
    std::vector<QString> payloads;
    if (image.isNull())
        return payloads;
    const QImage &bitmap = image.bitmap();
    // The bitmap is premultiplied ARGB32 (Image guarantees it): in memory that is B, G, R, A
    // on a little-endian machine, which ZXing reads in place.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the pixel layout below is little-endian");
    const ZXing::ImageView view(bitmap.constBits(), bitmap.width(), bitmap.height(),
                                ZXing::ImageFormat::BGRX, int(bitmap.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    for (const ZXing::Result &code : ZXing::ReadBarcodes(view, hints)) {
        // Binary content has no text payload.
        if (!code.isValid() || code.contentType() == ZXing::ContentType::Binary)
            continue;
        const std::string text = code.text();
        payloads.push_back(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return payloads;
}

} // namespace vintrel
