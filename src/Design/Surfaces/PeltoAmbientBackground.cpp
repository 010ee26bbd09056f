#include "Design/Surfaces/PeltoAmbientBackground.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/DesignContext.h"
#include "Design/Tokens/PeltoGlassPalette.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <deque>

namespace vintrel {

namespace {

// A disc of `radius` blurred by a Gaussian of deviation `sigma`, as a radial gradient: the
// intensity at distance d is the share of the blur kernel that falls inside the disc.
void paintGlow(QPainter &painter, QPointF centre, qreal diameter, qreal blur, const QColor &color)
{
    const qreal radius = diameter / 2;
    const qreal sigma = blur / 2;
    const qreal reach = radius + 3 * sigma;
    QRadialGradient gradient(centre, reach);
    constexpr int stops = 24;
    for (int i = 0; i <= stops; ++i) {
        const qreal d = reach * i / stops;
        const qreal inside = 0.5 * std::erfc((d - radius) / (sigma * std::sqrt(2.0)));
        gradient.setColorAt(qreal(i) / stops, DesignColors::withOpacity(color, inside));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, reach, reach);
}

void paintLayers(QPainter &painter, const QRectF &rect, ColorScheme scheme)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, PeltoGlassPalette::ambientTop(scheme));
    gradient.setColorAt(1, PeltoGlassPalette::ambientBottom(scheme));
    painter.fillRect(rect, gradient);
    const QPointF centre = rect.center();
    paintGlow(painter, centre + QPointF(-120, -80), 280, 70, PeltoGlassPalette::glowA(scheme));
    paintGlow(painter, centre + QPointF(140, 160), 240, 80, PeltoGlassPalette::glowB(scheme));
}

// The faint glows change by less than one 8-bit step over many pixels, so drawn straight into
// the window they show as rings. They are drawn at 16 bits a channel and brought down to 8
// with an ordered dither, which trades the rings for a grain too fine to see.
QImage render(QSize pixels, qreal ratio, ColorScheme scheme)
{
    QImage deep(pixels, QImage::Format_RGBA64_Premultiplied);
    deep.setDevicePixelRatio(ratio);
    {
        QPainter painter(&deep);
        paintLayers(painter, QRectF(QPointF(0, 0), QSizeF(pixels) / ratio), scheme);
    }
    static constexpr int bayer[8][8] = {
        {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
        {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
        {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
        {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *source = reinterpret_cast<const QRgba64 *>(deep.constScanLine(y));
        auto *target = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // An offset in [0, 1) of an 8-bit step, added before the value is cut to 8 bits.
            const double offset = (bayer[y & 7][x & 7] + 0.5) / 64.0;
            const auto quantise = [offset](quint16 value) {
                return std::min(255, int(value / 257.0 + offset));
            };
            const QRgba64 c = source[x];
            target[x] = qRgba(quantise(c.red()), quantise(c.green()), quantise(c.blue()),
                              quantise(c.alpha()));
        }
    }
    return out;
}

struct Rendered {
    QSize pixels;
    qreal ratio;
    ColorScheme scheme;
    QImage image;
};

// The last few renderings, so repaints of the same window only copy pixels. GUI thread only.
const QImage &cached(QSize pixels, qreal ratio, ColorScheme scheme)
{
    static std::deque<Rendered> renderings;
    for (const Rendered &r : renderings) {
        if (r.pixels == pixels && qFuzzyCompare(r.ratio, ratio) && r.scheme == scheme)
            return r.image;
    }
    if (renderings.size() >= 4)
        renderings.pop_back();
    renderings.push_front({pixels, ratio, scheme, render(pixels, ratio, scheme)});
    return renderings.front().image;
}

} // namespace

PeltoAmbientBackground::PeltoAmbientBackground(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PeltoAmbientBackground::paint(QPainter &painter, const QRectF &rect, ColorScheme scheme)
{
    if (rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QSize pixels = (rect.size() * ratio).toSize().expandedTo(QSize(1, 1));
    painter.save();
    painter.setClipRect(rect);
    painter.drawImage(rect.topLeft(), cached(pixels, ratio, scheme));
    painter.restore();
}

void PeltoAmbientBackground::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), designContext::scheme(this));
}

} // namespace vintrel
