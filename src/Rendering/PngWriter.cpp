#include "Rendering/PngWriter.h"

#include "Foundation/Background.h"

#include <QColorSpace>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vintrel {

namespace {

// zlib's default level with the strategy made for filtered rows (as PNG libraries use it):
// files smaller than common screenshot tools write, and strips on several threads make it quick.
// Photographs and other noisy pictures leave filtered rows in which longer matches are rare:
// there, run-length matching alone packs them as small at a third of the time, so each strip
// tries both on a few samples first.
constexpr int compressionLevel = 6;
// Samples that full matching packs below this share of their size are text, interface or flat
// areas: matching is quick there and pays, even where the samples miss the lines that show it.
constexpr double sparseShare = 0.25;
// Elsewhere run-length matching is taken unless it packs the samples more than this much
// larger.
constexpr double runLengthTolerance = 1.03;
constexpr int sampleCount = 4;
constexpr size_t sampleBytes = 16384;
// Rows per strip at the least, so that small images stay one strip.
constexpr int minimumStripRows = 64;
constexpr int maximumStrips = 8;

void putBigEndian(uint8_t *at, uint32_t value)
{
    qToBigEndian(value, at);
}

// A byte buffer left unset: the large ones are written in full before they are read, and
// zeroing them first would cost as much as filling them.
struct RawBuffer {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;

    // False when memory runs out.
    bool allocate(size_t length)
    {
        data.reset(new (std::nothrow) uint8_t[length]);
        size = data ? length : 0;
        return bool(data);
    }
};

// Appends a chunk: length, type, data and the CRC of type and data.
void appendChunk(QByteArray &file, const char type[4], const uint8_t *data, size_t length)
{
    uint8_t head[8];
    putBigEndian(head, uint32_t(length));
    std::memcpy(head + 4, type, 4);
    file.append(reinterpret_cast<const char *>(head), 8);
    if (length > 0)
        file.append(reinterpret_cast<const char *>(data), qsizetype(length));
    uLong crc = crc32(0, head + 4, 4);
    if (length > 0)
        crc = crc32_z(crc, data, length);
    uint8_t tail[4];
    putBigEndian(tail, uint32_t(crc));
    file.append(reinterpret_cast<const char *>(tail), 4);
}

// The row's pixels as R, G, B bytes; false when one of them is not fully opaque.
bool toRgb(const QRgb *in, int width, uint8_t *out)
{
    QRgb all = 0xffffffffu;
    for (int x = 0; x < width; ++x) {
        const QRgb p = in[x];
        all &= p;
        out[0] = uint8_t(qRed(p));
        out[1] = uint8_t(qGreen(p));
        out[2] = uint8_t(qBlue(p));
        out += 3;
    }
    return qAlpha(all) == 255;
}

// The Paeth predictor without branches, so the loop over a row vectorises: choices are masks,
// and the numbers 16-bit, wide enough for its sums and twice as many to a vector as ints.
inline int16_t magnitude(int16_t v)
{
    const int16_t sign = int16_t(v >> 15);
    return int16_t((v ^ sign) - sign);
}

inline uint8_t paeth(int16_t a, int16_t b, int16_t c)
{
    const int16_t pa = magnitude(int16_t(b - c));
    const int16_t pb = magnitude(int16_t(a - c));
    const int16_t pc = magnitude(int16_t(a + b - 2 * c));
    const auto pick = [](bool first, int16_t x, int16_t y) {
        const int16_t mask = int16_t(-int16_t(first));
        return int16_t((x & mask) | (y & ~mask));
    };
    return uint8_t(pick((pa <= pb) & (pa <= pc), a, pick(pb <= pc, b, c)));
}

// How far a filtered row is from zero, by the usual heuristic: bytes read as signed.
uint32_t cost(const uint8_t *row, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += uint32_t(std::abs(int(int8_t(row[i]))));
    return sum;
}

// The filtered forms of a row, each `length` bytes, one after another; the first (none) is
// left unused.
struct Trials {
    explicit Trials(size_t length) : length(length), bytes(length * 5) {}
    uint8_t *operator[](int filter) { return bytes.data() + size_t(filter) * length; }
    size_t length;
    std::vector<uint8_t> bytes;
};

// Writes the filter byte and the filtered row that the heuristic favours. `previous` is the
// row above (all zero for the first row).
void filterRow(const uint8_t *row, const uint8_t *previous, Trials &trial, uint8_t *out)
{
    constexpr size_t bpp = 3;
    const size_t length = trial.length;
    uint8_t *sub = trial[1];
    uint8_t *up = trial[2];
    uint8_t *average = trial[3];
    uint8_t *pae = trial[4];
    for (size_t i = 0; i < bpp; ++i) {
        sub[i] = row[i];
        average[i] = uint8_t(row[i] - (previous[i] >> 1));
        pae[i] = uint8_t(row[i] - previous[i]); // paeth(0, b, 0) is b
    }
    for (size_t i = 0; i < length; ++i)
        up[i] = uint8_t(row[i] - previous[i]);
    for (size_t i = bpp; i < length; ++i)
        sub[i] = uint8_t(row[i] - row[i - bpp]);
    for (size_t i = bpp; i < length; ++i)
        average[i] = uint8_t(row[i] - ((row[i - bpp] + previous[i]) >> 1));
    for (size_t i = bpp; i < length; ++i)
        pae[i] = uint8_t(row[i] - paeth(row[i - bpp], previous[i], previous[i - bpp]));
    // The unfiltered form is the row itself: read where it is, not copied.
    const auto form = [&](int filter) { return filter == 0 ? row : trial[filter]; };
    int best = 0;
    uint32_t bestCost = UINT32_MAX;
    for (int filter = 0; filter < 5; ++filter) {
        const uint32_t c = cost(form(filter), length);
        if (c < bestCost) {
            bestCost = c;
            best = filter;
        }
    }
    out[0] = uint8_t(best);
    std::memcpy(out + 1, form(best), length);
}

// Filters rows [begin, end) of the image into `out`, where each row takes a filter byte and
// its filtered bytes. Sets `translucent`, and leaves the rest undone, at the first pixel that
// is not fully opaque: the check rides on the pass that reads every pixel anyway, and the other
// slices stop at their next row.
void filterRows(const QImage &bitmap, int begin, int end, uint8_t *out,
                std::atomic<bool> &translucent)
{
    const int width = bitmap.width();
    const size_t rowBytes = size_t(width) * 3;
    std::vector<uint8_t> above(rowBytes, 0);
    std::vector<uint8_t> current(rowBytes);
    Trials trial(rowBytes);
    if (begin > 0)
        toRgb(reinterpret_cast<const QRgb *>(bitmap.constScanLine(begin - 1)), width, above.data());
    for (int y = begin; y < end && !translucent.load(std::memory_order_relaxed); ++y) {
        if (!toRgb(reinterpret_cast<const QRgb *>(bitmap.constScanLine(y)), width,
                   current.data())) {
            translucent = true;
            return;
        }
        filterRow(current.data(), above.data(), trial, out + size_t(y) * (rowBytes + 1));
        std::swap(current, above);
    }
}

// The size of `length` bytes as one raw deflate stream of their own; 0 when zlib fails.
size_t packedSize(const uint8_t *data, size_t length, int strategy, RawBuffer &scratch)
{
    z_stream z{};
    if (deflateInit2(&z, compressionLevel, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        return 0;
    const size_t bound = deflateBound(&z, uLong(length)) + 16;
    if (scratch.size < bound && !scratch.allocate(bound)) {
        deflateEnd(&z);
        return 0;
    }
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(length);
    z.next_out = scratch.data.get();
    z.avail_out = uInt(scratch.size);
    const bool ok = deflate(&z, Z_FINISH) == Z_STREAM_END;
    const size_t size = scratch.size - z.avail_out;
    deflateEnd(&z);
    return ok ? size : 0;
}

// The zlib strategy for bytes [begin, end): run-length matching where samples spread over
// them are dense and show that full matching gains next to nothing, full matching otherwise.
int strategyFor(const uint8_t *data, size_t begin, size_t end)
{
    const size_t length = end - begin;
    if (length < sampleCount * sampleBytes)
        return Z_FILTERED;
    RawBuffer scratch;
    size_t runLength = 0;
    size_t full = 0;
    for (int k = 0; k < sampleCount; ++k) {
        const uint8_t *sample =
            data + begin + (length - sampleBytes) * size_t(k) / (sampleCount - 1);
        runLength += packedSize(sample, sampleBytes, Z_RLE, scratch);
        full += packedSize(sample, sampleBytes, Z_FILTERED, scratch);
    }
    if (runLength == 0 || full == 0 ||
        double(full) < double(sampleCount * sampleBytes) * sparseShare)
        return Z_FILTERED;
    return double(runLength) <= double(full) * runLengthTolerance ? Z_RLE : Z_FILTERED;
}

// One strip of the zlib stream: raw deflate of bytes [begin, end), primed with the 32 KB before
// it so matches reach back across the seam, ended on a byte boundary by a sync flush (the
// last strip by the stream's end). Strips laid one after another form one deflate stream.
// Each keeps the Adler-32 of its input and the CRC-32 of its output, so that the stream's and
// the chunk's checks are combined from the strips' instead of read through again.
struct Strip {
    RawBuffer bytes;
    size_t length = 0;
    uLong adler = 1;
    uLong crc = 0;
    bool ok = false;
};

void compressStrip(const uint8_t *data, size_t begin, size_t end, bool last, Strip &strip)
{
    z_stream z{};
    const int strategy = strategyFor(data, begin, end);
    if (deflateInit2(&z, compressionLevel, Z_DEFLATED, -15, 8, strategy) != Z_OK)
        return;
    const size_t primer = std::min<size_t>(32768, begin);
    bool ok = primer == 0 || deflateSetDictionary(&z, data + begin - primer, uInt(primer)) == Z_OK;
    // The bound is what incompressible bytes need; pages past what deflate writes are never
    // touched.
    ok = ok && strip.bytes.allocate(deflateBound(&z, uLong(end - begin)) + 16);
    if (ok) {
        z.next_in = const_cast<Bytef *>(data + begin);
        z.avail_in = uInt(end - begin);
        z.next_out = strip.bytes.data.get();
        z.avail_out = uInt(strip.bytes.size);
        const int code = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = (last ? code == Z_STREAM_END : code == Z_OK) && z.avail_in == 0;
        strip.length = strip.bytes.size - z.avail_out;
        strip.adler = adler32_z(1, data + begin, end - begin);
        strip.crc = crc32_z(0, strip.bytes.data.get(), strip.length);
    }
    deflateEnd(&z);
    strip.ok = ok;
}

// The zlib stream of `rows` rows of `stride` bytes, compressed in strips on several threads,
// as a whole IDAT chunk appended to `file`; false when memory runs out. The strips are copied
// once, into the file.
bool appendImageData(QByteArray &file, const uint8_t *data, size_t stride, int rows)
{
    const int strips = std::clamp(rows / minimumStripRows, 1, maximumStrips);
    const int step = (rows + strips - 1) / strips;
    std::vector<Strip> parts(static_cast<size_t>(strips));
    background::parallelFor(strips, 1, [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            const size_t from = size_t(std::min(rows, k * step)) * stride;
            const size_t to = size_t(std::min(rows, (k + 1) * step)) * stride;
            compressStrip(data, from, to, k == strips - 1, parts[size_t(k)]);
        }
    });
    // The zlib header: deflate with a 32 KB window, no preset dictionary, check bits set.
    static constexpr uint8_t zlibHeader[2] = {0x78, 0x9c};
    size_t packed = sizeof zlibHeader + 4;
    for (const Strip &part : parts) {
        if (!part.ok)
            return false;
        packed += part.length;
    }
    // One IDAT chunk holds at most 2^31 - 1 bytes.
    if (packed > size_t(INT32_MAX))
        return false;
    const qsizetype start = file.size();
    try {
        // Room for the IEND chunk that follows too, so that neither grows the file again.
        file.reserve(start + qsizetype(packed + 12 + 12));
        file.resize(start + qsizetype(packed + 12));
    } catch (const std::bad_alloc &) {
        return false;
    }
    auto *at = reinterpret_cast<uint8_t *>(file.data()) + start;
    putBigEndian(at, uint32_t(packed));
    std::memcpy(at + 4, "IDAT", 4);
    std::memcpy(at + 8, zlibHeader, sizeof zlibHeader);
    uLong crc = crc32(0, at + 4, 4 + sizeof zlibHeader);
    uLong adler = 1;
    at += 8 + sizeof zlibHeader;
    for (int k = 0; k < strips; ++k) {
        const Strip &part = parts[size_t(k)];
        std::memcpy(at, part.bytes.data.get(), part.length);
        at += part.length;
        crc = crc32_combine(crc, part.crc, z_off_t(part.length));
        const size_t from = size_t(std::min(rows, k * step)) * stride;
        const size_t to = size_t(std::min(rows, (k + 1) * step)) * stride;
        adler = adler32_combine(adler, part.adler, z_off_t(to - from));
    }
    putBigEndian(at, uint32_t(adler));
    crc = crc32(crc, at, 4);
    putBigEndian(at + 4, uint32_t(crc));
    return true;
}

// Formats whose pixels read as QRgb with alpha in the top byte.
bool isArgb32(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

bool pngWriter::isOpaque(const QImage &bitmap)
{
    if (!bitmap.hasAlphaChannel())
        return true;
    if (!isArgb32(bitmap.format()))
        return isOpaque(bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const int width = bitmap.width();
    const int height = bitmap.height();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        QRgb all = 0xffffffffu;
        for (int x = 0; x < width; ++x)
            all &= line[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}

std::optional<QByteArray> pngWriter::encodeOpaque(const QImage &bitmap)
{
    const bool thirtyTwoBit = bitmap.format() == QImage::Format_RGB32 || isArgb32(bitmap.format());
    if (bitmap.isNull() || !thirtyTwoBit || bitmap.colorSpace().isValid())
        return std::nullopt;
    const int width = bitmap.width();
    const int height = bitmap.height();
    const size_t rowBytes = size_t(width) * 3;
    const size_t filteredBytes = (rowBytes + 1) * size_t(height);

    // Rows filtered into one buffer, strips of them on several threads, then compressed in
    // one go.
    RawBuffer filtered;
    if (!filtered.allocate(filteredBytes))
        return std::nullopt;
    // Out of memory in a slice counts as a stop too: the caller takes another encoder.
    std::atomic<bool> stopped{false};
    background::parallelFor(height, 64, [&](int begin, int end) {
        try {
            filterRows(bitmap, begin, end, filtered.data.get(), stopped);
        } catch (const std::bad_alloc &) {
            stopped = true;
        }
    });
    if (stopped)
        return std::nullopt;

    QByteArray file;
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    file.append(reinterpret_cast<const char *>(signature), 8);
    uint8_t header[13];
    putBigEndian(header, uint32_t(width));
    putBigEndian(header + 4, uint32_t(height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering
    header[12] = 0; // no interlace
    appendChunk(file, "IHDR", header, sizeof header);
    if (bitmap.dotsPerMeterX() > 0 && bitmap.dotsPerMeterY() > 0) {
        uint8_t resolution[9];
        putBigEndian(resolution, uint32_t(bitmap.dotsPerMeterX()));
        putBigEndian(resolution + 4, uint32_t(bitmap.dotsPerMeterY()));
        resolution[8] = 1; // per metre
        appendChunk(file, "pHYs", resolution, sizeof resolution);
    }
    if (!appendImageData(file, filtered.data.get(), rowBytes + 1, height))
        return std::nullopt;
    appendChunk(file, "IEND", nullptr, 0);
    return file;
}

} // namespace vintrel
