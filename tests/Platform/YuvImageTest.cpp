/*
 * Checks yuvImage by encoding one colour into 16 by 8 pixel 4:2:0 planes and expecting that colour
 * back. encode computes a single Y, U and V value with BT.709 or BT.601 weights, in full or
 * limited range. It fills the luma plane, then either two half-size U and V planes or one
 * interleaved UV plane. YuvPlanes points into the vectors of the returned EncodedPicture, so that
 * object must outlive any use of its planes. The second test removes a plane or breaks the size
 * and expects a null image.
 */
#include "Platform/YuvImage.h"
#include "support/ColourPatches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vintrel;

namespace {

// A still picture of one colour in 4:2:0 planes, encoded by the textbook formulas.
struct EncodedPicture {
    std::vector<uchar> luma, first, second;
    YuvPlanes planes;
};

EncodedPicture encode(QRgb colour, YuvPlanes::Layout layout, YuvPlanes::Matrix matrix,
                      bool fullRange)
{
    // kr and kb weigh red and blue, and green takes the remaining 1 - kr - kb.
    const double kr = matrix == YuvPlanes::Matrix::bt709 ? 0.2126 : 0.299;
    const double kb = matrix == YuvPlanes::Matrix::bt709 ? 0.0722 : 0.114;
    const double r = qRed(colour) / 255.0, g = qGreen(colour) / 255.0, b = qBlue(colour) / 255.0;
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    // cb and cr come out between -0.5 and 0.5.
    const double cb = (b - y) / (2 * (1 - kb)), cr = (r - y) / (2 * (1 - kr));
    const auto byte = [](double v) { return uchar(std::lround(std::clamp(v, 0.0, 255.0))); };
    // Limited range puts Y in 16..235 and chroma in 16..240 around 128, while full range uses
    // 0..255. For mid grey 0xff808080 with BT.709 limited: y ≈ 0.502, so Y = 16 + 219·0.502 ≈ 126,
    // and cb = cr = 0, so U = V = 128.
    const uchar Y = fullRange ? byte(255 * y) : byte(16 + 219 * y);
    const uchar U = fullRange ? byte(128 + 255 * cb) : byte(128 + 224 * cb);
    const uchar V = fullRange ? byte(128 + 255 * cr) : byte(128 + 224 * cr);

    constexpr int width = 16, height = 8;
    EncodedPicture picture;
    picture.luma.assign(width * height, Y);
    picture.planes.layout = layout;
    picture.planes.size = QSize(width, height);
    picture.planes.matrix = matrix;
    picture.planes.fullRange = fullRange;
    picture.planes.data[0] = picture.luma.data();
    picture.planes.stride[0] = width;
    if (layout == YuvPlanes::Layout::planar) {
        // Each chroma plane has one sample per 2×2 block of pixels: 8×4 = 32 samples with a stride
        // of 8.
        picture.first.assign(width / 2 * height / 2, U);
        picture.second.assign(width / 2 * height / 2, V);
        picture.planes.data[1] = picture.first.data();
        picture.planes.data[2] = picture.second.data();
        picture.planes.stride[1] = picture.planes.stride[2] = width / 2;
    } else {
        // Semi-planar interleaves U then V in a single plane: 32 pairs, 64 bytes, 8 pairs per row,
        // so a stride of 16 bytes.
        for (int i = 0; i < width / 2 * height / 2; ++i) {
            picture.first.push_back(U);
            picture.first.push_back(V);
        }
        picture.planes.data[1] = picture.first.data();
        picture.planes.stride[1] = width;
    }
    return picture;
}

} // namespace

TEST(YuvImage, EveryLayoutMatrixAndRangeGivesTheColoursBack)
{
    struct Case {
        const char *name;
        YuvPlanes::Layout layout;
        YuvPlanes::Matrix matrix;
        bool fullRange;
    };
    const Case cases[] = {
        {"I420, BT.709, limited", YuvPlanes::Layout::planar, YuvPlanes::Matrix::bt709, false},
        {"NV12, BT.709, limited", YuvPlanes::Layout::semiPlanar, YuvPlanes::Matrix::bt709, false},
        {"I420, BT.601, limited", YuvPlanes::Layout::planar, YuvPlanes::Matrix::bt601, false},
        {"NV12, BT.601, full", YuvPlanes::Layout::semiPlanar, YuvPlanes::Matrix::bt601, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &patch : vintrel::testing::colourPatches) {
            SCOPED_TRACE(patch.name);
            const EncodedPicture picture = encode(patch.colour, c.layout, c.matrix, c.fullRange);
            const QImage image = yuvImage(picture.planes);
            // The picture is uniform, so pixel (7, 3) stands for every pixel.
            ASSERT_EQ(image.size(), QSize(16, 8));
            // 8-bit planes round each value; a wrong matrix, range or layout is off by 12 or
            // more.
            EXPECT_LE(vintrel::testing::channelDistance(image.pixel(7, 3), patch.colour), 4)
                << std::hex << image.pixel(7, 3);
        }
    }
}

TEST(YuvImage, IncompletePlanesOrAnOddSizeGiveNoPicture)
{
    EncodedPicture picture =
        encode(0xff808080, YuvPlanes::Layout::planar, YuvPlanes::Matrix::bt709, false);
    YuvPlanes missing = picture.planes;
    missing.data[2] = nullptr;
    // With one plane missing there is nothing to convert.
    EXPECT_TRUE(yuvImage(missing).isNull());
    YuvPlanes odd = picture.planes;
    // A width of 15 does not divide into whole 2×2 chroma blocks.
    odd.size = QSize(15, 8);
    EXPECT_TRUE(yuvImage(odd).isNull());
    YuvPlanes empty = picture.planes;
    empty.size = QSize();
    EXPECT_TRUE(yuvImage(empty).isNull());
}
