// The renderer on stored markup: whatever decodes is drawn onto a capture at scale 2, flat and
// framed, and gives an image. Time and memory are bounded by libFuzzer's limits, which report
// any input that needs more.
#include "FuzzSupport.h"
#include "Markup/AnnotationJson.h"
#include "Rendering/FrameRenderer.h"
#include "Rendering/FrameStyle.h"

#include <QPainter>

using namespace vintrel;

namespace {

// 64 x 48 points of something like a screen: bands of colour and text.
const Image &capture()
{
    static const Image image = [] {
        QImage bitmap(128, 96, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(QColor(230, 235, 240));
        QPainter painter(&bitmap);
        painter.fillRect(0, 0, 128, 20, QColor(40, 60, 90));
        painter.setPen(Qt::black);
        painter.drawText(8, 50, QStringLiteral("Fuzz 0123"));
        painter.end();
        return Image::fromQImage(bitmap, 2);
    }();
    return image;
}

} // namespace

VINTREL_FUZZ_INSIDE_QT()

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto decoded = annotationJson::fromBytes(fuzz::bytesOf(data, size));
    if (!decoded)
        return 0;
    const std::vector<Annotation> &notes = decoded.value();
    const Image flat = FrameRenderer::drawAnnotations(capture(), notes);
    FUZZ_CHECK(!flat.isNull() && flat.pixelScale() >= 1);
    (void)FrameRenderer::drawAnnotationsChecked(capture(), notes);
    FrameStyle style;
    style.borderThickness = 2;
    const Image framed = FrameRenderer::render(capture(), style, notes);
    FUZZ_CHECK(!framed.isNull());
    return 0;
}
