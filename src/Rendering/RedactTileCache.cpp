/*
 * Builds and caches the blur, pixelate and erase tiles that conceal notes draw. Each public
 * request turns its settings and rectangle into a text key and goes through lookup. lookup returns
 * a tile already kept for the same capture, or calls the overridable render outside the lock and
 * keeps what it makes. All four stores share one mutex and one render counter. The static renders
 * convert the point rectangle to a top-down pixel rectangle with pixelRect, filter the capture's
 * bitmap there, and wrap the result as an image whose point size is the rectangle's.
 */
#include "Rendering/RedactTileCache.h"

#include "Foundation/SharedInstance.h"

#include "Foundation/ImageEffects.h"
#include "Foundation/TextUnits.h"
#include "Foundation/YUpCanvas.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vintrel {

namespace {

// One process-wide slot, made on first use; setSharedForTesting swaps what it hands out.
SharedInstance<RedactTileCache> &redactTileCacheSlot()
{
    static SharedInstance<RedactTileCache> slot([] { return std::make_shared<RedactTileCache>(); });
    return slot;
}

// Whole image points, truncated toward zero, as the keys write them.
QString keyNumber(double value)
{
    // Clamping to ±1e15 keeps the cast within long long; 12.9 gives "12" and -3.7 gives "-3".
    const double bounded = std::clamp(value, -1e15, 1e15);
    return QString::number(static_cast<long long>(std::trunc(bounded)));
}

QString rectKey(const Rect &rect)
{
    // Because keys hold only whole points, (10.2, 5, 40, 30) and (10.9, 5, 40.4, 30) both become
    // "10-5-40-30" and share one tile.
    return QStringList{keyNumber(rect.minX()), keyNumber(rect.minY()), keyNumber(rect.width()),
                       keyNumber(rect.height())}
        .join(QLatin1Char('-'));
}

// The shortest text that reads back as the same double, with ".0" on whole numbers.
QString shortestDecimal(double value)
{
    // Shortest formatting writes 0.5 as "0.5" but 2 as "2", so ".0" is added to give "2.0";
    // exponent forms, infinities and NaN are left as they print.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const bool plainWhole = !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
                            std::isfinite(value);
    if (plainWhole)
        text += QStringLiteral(".0");
    return text;
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

// The capture's pixels per point, from the width alone and never below 1.
double tileScale(const Image &capture)
{
    // A capture 800 pixels wide and 400 points wide gives 2; a zero point width divides by 1
    // instead.
    return std::max(1.0, capture.pixelWidth() / std::max(capture.size().width, 1.0));
}

// The requested rectangle in pixel rows from the top, rounded outward to whole pixels; none
// when it is not finite, empty, or too large to allocate.
std::optional<QRect> pixelRect(const Image &capture, const Rect &rect, double scale)
{
    // Rejecting non-finite input first keeps NaN and infinity away from integral() and the int
    // casts below.
    if (!std::isfinite(rect.minX()) || !std::isfinite(rect.minY()) ||
        !std::isfinite(rect.width()) || !std::isfinite(rect.height()))
        return std::nullopt;
    const double pointHeight = capture.size().height;
    // Flips y: with maxY 250 in a 300-point-high capture at scale 2, the first pixel row is (300 -
    // 250) * 2 = 100.
    const Rect pixels = Rect(rect.minX() * scale, (pointHeight - rect.maxY()) * scale,
                             rect.width() * scale, rect.height() * scale)
                            .integral();
    // Bounds each side, the area and the origin so that the ints below fit and no filter allocates
    // an oversized tile; the origin may still lie outside the bitmap, up to four times the side
    // limit.
    const double limit = YUpCanvas::maxPixelSide;
    if (pixels.width() < 1 || pixels.height() < 1 || pixels.width() > limit ||
        pixels.height() > limit || std::abs(pixels.minX()) > 4 * limit ||
        std::abs(pixels.minY()) > 4 * limit ||
        pixels.width() * pixels.height() > double(YUpCanvas::maxPixelArea))
        return std::nullopt;
    return QRect(int(pixels.minX()), int(pixels.minY()), int(pixels.width()), int(pixels.height()));
}

// A null filter result becomes none; otherwise the pixels get the point size of the standardized
// rectangle.
std::optional<Image> tileOf(const QImage &pixels, const Rect &rect)
{
    if (pixels.isNull())
        return std::nullopt;
    return Image::withPointSize(pixels, rect.standardized().size);
}

} // namespace

RedactTileCache &RedactTileCache::shared()
{
    return redactTileCacheSlot().get();
}

void RedactTileCache::setSharedForTesting(std::shared_ptr<RedactTileCache> cache)
{
    redactTileCacheSlot().replace(std::move(cache));
}

// Looks up and, if needed, switches the store under the lock, renders unlocked, then locks again
// to keep the tile. Every miss adds to the render count, even a render that then fails. Two
// threads missing the same key both render, and the later insert replaces the earlier tile.
template <typename Render>
std::optional<Image> RedactTileCache::lookup(Store &store, int maxTiles, const Image &capture,
                                             const QString &key, Render render)
{
    {
        const QMutexLocker lock(&m_mutex);
        // A different capture empties the store before the key is looked up, so a tile is served
        // only for the capture it was cut from.
        if (!store.source.isSameObject(capture)) {
            store.tiles.clear();
            store.source = capture;
        }
        if (const auto found = store.tiles.constFind(key); found != store.tiles.cend())
            return *found;
        ++m_renders;
    }
    std::optional<Image> tile = render();
    // A failed render keeps nothing, so the same key is rendered again on the next request.
    if (!tile)
        return std::nullopt;
    const QMutexLocker lock(&m_mutex);
    // Another capture took the store meanwhile: the tile is still right for this caller, but
    // it is not kept beside that capture's tiles.
    if (!store.source.isSameObject(capture))
        return tile;
    // At capacity the whole store is dropped, not one entry: with 48 committed tiles the next
    // insert leaves a store of one.
    if (store.tiles.size() >= maxTiles)
        store.tiles.clear();
    store.tiles.insert(key, *tile);
    return tile;
}

qsizetype RedactTileCache::tileCount(const Store &store) const
{
    const QMutexLocker lock(&m_mutex);
    return store.tiles.size();
}

int RedactTileCache::renderCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_renders;
}

std::optional<Image> RedactTileCache::redact(const Image &capture, const Rect &rect, bool pixelate,
                                             double blurStrength, const QUuid &id)
{
    // The note's id keeps committed notes with the same settings and rectangle in separate
    // entries; the strength is written exactly, so any change renders anew.
    const QString key = QStringList{text::uuidText(id), flagText(pixelate),
                                    shortestDecimal(blurStrength), rectKey(rect)}
                            .join(QLatin1Char('-'));
    return lookup(m_redact, committedCapacity, capture, key,
                  [&] { return makeRedactTile(capture, rect, pixelate, blurStrength); });
}

std::optional<Image> RedactTileCache::previewRedact(const Image &capture, const Rect &rect,
                                                    bool pixelate, double blurStrength)
{
    // Draft keys round the strength to three decimals, so strengths such as 0.5001 and 0.5004
    // share one draft tile.
    const QString key = QStringLiteral("draft-") + flagText(pixelate) + QLatin1Char('-') +
                        QString::asprintf("%.3f", blurStrength) + QLatin1Char('-') + rectKey(rect);
    return lookup(m_draftRedact, draftCapacity, capture, key,
                  [&] { return makeRedactTile(capture, rect, pixelate, blurStrength); });
}

std::optional<Image> RedactTileCache::erasePatch(const Image &capture, const Rect &rect,
                                                 const QUuid &id)
{
    // Erase patches have no settings, so the id and rectangle alone make the key.
    const QString key = text::uuidText(id) + QLatin1Char('-') + rectKey(rect);
    return lookup(m_erase, committedCapacity, capture, key,
                  [&] { return makeErasePatch(capture, rect); });
}

std::optional<Image> RedactTileCache::previewErase(const Image &capture, const Rect &rect)
{
    const QString key = QStringLiteral("draft-erase-") + rectKey(rect);
    return lookup(m_draftErase, draftCapacity, capture, key,
                  [&] { return makeErasePatch(capture, rect); });
}

// Forgetting each store's capture as well means the next request starts from an empty store, even
// for the same capture.
void RedactTileCache::invalidateRedactCache()
{
    const QMutexLocker lock(&m_mutex);
    for (Store *store : {&m_redact, &m_draftRedact, &m_erase, &m_draftErase}) {
        store->tiles.clear();
        store->source = Image();
    }
}

std::optional<Image> RedactTileCache::renderRedact(const Image &capture, const Rect &rect,
                                                   bool pixelate, double blurStrength)
{
    if (capture.isNull())
        return std::nullopt;
    const double scale = tileScale(capture);
    const auto region = pixelRect(capture, rect, scale);
    if (!region)
        return std::nullopt;
    const QImage &source = capture.bitmap();
    if (pixelate) {
        // The cell is 12 points across in pixels, so at scale 2 each cell is 24 pixels wide.
        const int cell = std::max(6, int(std::lround(12 * scale)));
        // The cell grid starts at the tile's lower-left pixel corner.
        return tileOf(effects::pixelate(source, *region, cell,
                                        QPoint(region->left(), region->top() + region->height())),
                      rect);
    }
    // Strength 0.5 at scale 2 gives sigma (12 + 6) * 2 = 36 pixels. The float cast turns values
    // beyond float range into infinity, which the check below rejects.
    const float sigma = float(std::max(4.0, (24 * blurStrength + 6) * scale));
    if (!std::isfinite(sigma))
        return std::nullopt;
    return tileOf(effects::gaussianBlur(source, *region, sigma, effects::EdgeMode::clamp), rect);
}

std::optional<Image> RedactTileCache::renderErase(const Image &capture, const Rect &rect)
{
    if (capture.isNull())
        return std::nullopt;
    const double scale = tileScale(capture);
    const auto region = pixelRect(capture, rect, scale);
    if (!region)
        return std::nullopt;
    const QImage &source = capture.bitmap();
    const int width = source.width();
    const int height = source.height();
    const int x0 = region->left();
    const int y0 = region->top();
    const int w = region->width();
    const int h = region->height();
    // A patch that starts beyond the bitmap's right or bottom edge has no ring to read.
    if (width - std::max(0, x0 - 1) < 1 || height - std::max(0, y0 - 1) < 1)
        return std::nullopt;

    struct Rgb {
        double r, g, b;
    };
    // Premultiplied bytes, so transparent pixels of the ring read as black.
    auto sample = [&](int x, int y) {
        const QRgb p = reinterpret_cast<const QRgb *>(
            source.constScanLine(std::clamp(y, 0, height - 1)))[std::clamp(x, 0, width - 1)];
        return Rgb{qRed(p) / 255.0, qGreen(p) / 255.0, qBlue(p) / 255.0};
    };
    // The Coons sum can leave 0..1, so it is clamped before scaling; 1.04 becomes 255.
    auto byte = [](double v) { return int(std::lround(255 * std::clamp(v, 0.0, 1.0))); };

    // Every pixel is written with qRgb below, so the patch is opaque whatever alpha the ring had.
    QImage patch(w, h, QImage::Format_ARGB32_Premultiplied);
    if (patch.isNull())
        return std::nullopt;
    // Corners and the rows just above and below are read once. sample clamps coordinates, so where
    // the ring falls outside the bitmap its nearest edge pixels are repeated.
    const Rgb tl = sample(x0 - 1, y0 - 1), tr = sample(x0 + w, y0 - 1);
    const Rgb bl = sample(x0 - 1, y0 + h), br = sample(x0 + w, y0 + h);
    std::vector<Rgb> above(static_cast<size_t>(w));
    std::vector<Rgb> below(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) {
        above[size_t(i)] = sample(x0 + i, y0 - 1);
        below[size_t(i)] = sample(x0 + i, y0 + h);
    }
    for (int j = 0; j < h; ++j) {
        // A one-row patch takes an even mix of above and below; otherwise v runs from 0 on the
        // first row to 1 on the last.
        const double v = h == 1 ? 0.5 : double(j) / std::max(h - 1, 1);
        const Rgb left = sample(x0 - 1, y0 + j), right = sample(x0 + w, y0 + j);
        auto *line = reinterpret_cast<QRgb *>(patch.scanLine(j));
        for (int i = 0; i < w; ++i) {
            const double u = w == 1 ? 0.5 : double(i) / std::max(w - 1, 1);
            const Rgb &t = above[size_t(i)], &b = below[size_t(i)];
            // Bilinearly blended Coons patch over the four sides of the ring.
            auto mix = [&](double Rgb::*c) {
                // For a 1-by-1 patch u = v = 0.5, and the pixel is half the sum of the four side
                // pixels minus a quarter of the four corners.
                return (1 - u) * left.*c + u * right.*c + (1 - v) * t.*c + v * b.*c -
                       (1 - u) * (1 - v) * tl.*c - u * (1 - v) * tr.*c - (1 - u) * v * bl.*c -
                       u * v * br.*c;
            };
            line[i] = qRgb(byte(mix(&Rgb::r)), byte(mix(&Rgb::g)), byte(mix(&Rgb::b)));
        }
    }
    return tileOf(patch, rect);
}

} // namespace vintrel
