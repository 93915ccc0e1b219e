// The skin bitmaps at their stated sizes and depths, as stored and as loaded.

#include <gtest/gtest.h>
#include <kelvo/resources/Bitmaps.h>
#include <kelvo/resources/ResourceData.h>

#include <QtEndian>
#include <set>
#include <utility>

namespace {

// What one bitmap resource must be: its pixel size and its bits per pixel, the latter deciding
// which image format the loader has to return.
struct Expected {
    int id;
    int width;
    int height;
    int bits;
};

// Typed in from the skin's picture list.
constexpr Expected kExpected[] = {
    {191, 217, 110, 8},  {192, 217, 110, 8}, {193, 217, 110, 24}, {194, 217, 110, 24},
    {195, 93, 30, 24},   {196, 93, 30, 24},  {197, 93, 30, 24},   {198, 93, 30, 24},
    {199, 320, 240, 24}, {200, 29, 24, 24},  {201, 21, 21, 24},   {202, 217, 110, 24},
    {204, 21, 21, 24},   {205, 32, 30, 24},  {206, 43, 45, 24},   {207, 640, 480, 24},
    {208, 21, 21, 24},   {211, 21, 21, 24},  {212, 217, 110, 8},  {213, 217, 110, 8},
    {214, 217, 110, 24}, {215, 39, 39, 24},  {216, 217, 110, 24}, {217, 18, 18, 24},
    {218, 18, 17, 24},   {219, 19, 17, 24},  {220, 20, 15, 24},   {221, 19, 15, 24},
    {222, 14, 18, 24},   {223, 14, 19, 24},  {225, 217, 110, 8},  {226, 217, 110, 8},
    {227, 217, 110, 24}, {231, 16, 17, 4},   {232, 16, 16, 4},    {233, 16, 16, 4},
};

// These are the pictures of 217 x 110 in kExpected; a new one of that size belongs here too, or
// PageButtonStatesDiffer will not compare it.
constexpr int kPageButtons[] = {191, 192, 193, 194, 202, 212, 213, 214, 216, 225, 226, 227};
constexpr int kCapsules[] = {195, 196, 197, 198};

// Header fields are little-endian and need not be aligned, which qFromLittleEndian allows for. The
// caller must have checked that the offset lies within the bytes.
std::uint16_t U16(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + offset);
}
std::int32_t I32(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}

TEST(Bitmaps, StoredAsDibsOfTheirSizeAndDepth) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.id);
        const QByteArray dib =
            kelvo::resources::LoadResourceData(kelvo::resources::kResourceTypeBitmap, e.id);
        // 54 bytes are the 14-byte file header plus the 40-byte info header. The check is fatal
        // because the reads below go up to offset 33.
        ASSERT_GE(dib.size(), 54);
        EXPECT_EQ(dib.left(2), QByteArray("BM"));
        EXPECT_EQ(I32(dib, 18), e.width);
        // A positive height also means that the rows are stored bottom-up.
        EXPECT_EQ(I32(dib, 22), e.height);
        EXPECT_EQ(U16(dib, 28), e.bits);
        EXPECT_EQ(I32(dib, 30), 0);  // uncompressed
    }
}

TEST(Bitmaps, LoadAtTheirSizeAndDepth) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.id);
        const QImage image = kelvo::resources::LoadBitmapImage(e.id);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(e.width, e.height));
        // 24-bit pictures keep direct colour, while 4-bit and 8-bit ones both load as Indexed8.
        // Only the palette limit tells those two apart: 1 << 4 is 16 colours, 1 << 8 is 256.
        if (e.bits == 24) {
            EXPECT_EQ(image.format(), QImage::Format_RGB888);
        } else {
            EXPECT_EQ(image.format(), QImage::Format_Indexed8);
            EXPECT_LE(image.colorCount(), 1 << e.bits);
        }
        const kelvo::resources::BitmapInfo* info = kelvo::resources::FindBitmapInfo(e.id);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->bitsPerPixel, e.bits);
    }
    // With every expected id found above, equal counts mean that the program has no bitmap missing
    // from kExpected.
    EXPECT_EQ(kelvo::resources::AllBitmaps().size(), std::size(kExpected));
}

// The ids are zero, the neighbours 190 and 234 of the range, and the gaps inside it.
TEST(Bitmaps, UnknownIdsHaveNoBitmap) {
    for (int id : {0, 190, 203, 209, 210, 224, 228, 229, 230, 234})
        EXPECT_TRUE(kelvo::resources::LoadBitmapImage(id).isNull()) << id;
}

// Collects positions, not a count, so that two pictures can be compared for the same transparent
// shape. pixel() returns a full ARGB value, so alpha takes part in the match.
std::set<std::pair<int, int>> TransparentPixels(const QImage& image) {
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == kelvo::resources::kTransparentColour) pixels.insert({x, y});
    return pixels;
}

TEST(Bitmaps, CapsulesShareTheirTransparentCorners) {
    // Picture 195 is the reference; the other capsules are compared with its corners at the end.
    const auto corners = TransparentPixels(kelvo::resources::LoadBitmapImage(195));
    EXPECT_EQ(corners.size(), 127u);
    for (const auto& [x, y] : corners) {
        // Only near the four corners of the 93 x 30 capsule.
        EXPECT_TRUE(x < 12 || x > 80) << x << "," << y;
        // Together the two checks confine the pixels to 12 x 12 squares: columns 0-11 and 81-92,
        // rows 0-11 and 18-29.
        EXPECT_TRUE(y < 12 || y > 17) << x << "," << y;
    }
    // corner * 92 is column 0 or the last column, 92; row 29 is the last row.
    for (int corner : {0, 1})
        EXPECT_TRUE(corners.count({corner * 92, 0}) && corners.count({corner * 92, 29}));
    for (int id : kCapsules)
        EXPECT_EQ(TransparentPixels(kelvo::resources::LoadBitmapImage(id)), corners) << id;
}

TEST(Bitmaps, PicturesOtherThanCapsulesHaveNoTransparentPixels) {
    for (const kelvo::resources::BitmapInfo& info : kelvo::resources::AllBitmaps()) {
        // The capsules are the only pictures allowed to hold the transparent colour.
        if (info.id >= 195 && info.id <= 198) continue;
        EXPECT_TRUE(TransparentPixels(kelvo::resources::LoadBitmapImage(info.id)).empty())
            << info.id;
    }
}

TEST(Bitmaps, PageButtonStatesDiffer) {
    // Each state of a page button is a picture of its own.
    for (int a : kPageButtons) {
        for (int b : kPageButtons) {
            // Takes each pair once and never a picture with itself: 12 pictures make 66 pairs.
            if (a < b) {
                // QImage finds images of different formats unequal, so without a common format an
                // 8-bit picture would differ from a 24-bit one even if both looked the same.
                EXPECT_NE(
                    kelvo::resources::LoadBitmapImage(a).convertToFormat(QImage::Format_RGB888),
                    kelvo::resources::LoadBitmapImage(b).convertToFormat(QImage::Format_RGB888))
                    << a << " " << b;
            }
        }
    }
}

TEST(Bitmaps, NormalAndDisabledPagePicturesAreGrey) {
    for (int id : {191, 192, 212, 213, 225, 226}) {
        const QImage image = kelvo::resources::LoadBitmapImage(id);
        // Looking at the palette is enough because these six pictures are 8-bit. A 24-bit picture
        // has no palette, so adding one to the list would check nothing.
        for (int i = 0; i < image.colorCount(); ++i) {
            const QRgb c = image.color(i);
            EXPECT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << id;
        }
    }
}

TEST(Bitmaps, TreePicturesLieOnTheMaskColour) {
    for (int id : {231, 232, 233}) {
        const QImage image = kelvo::resources::LoadBitmapImage(id);
        // The bottom left pixel has to show the mask colour.
        EXPECT_EQ(image.pixel(0, image.height() - 1), kelvo::resources::kTreeMaskColour) << id;
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) black += image.pixel(x, y) == qRgb(0, 0, 0);
        // More than ten black pixels show that something is drawn on the mask colour.
        EXPECT_GT(black, 10) << id;
    }
    // The ticked box is the empty box with a tick in it.
    const QImage ticked = kelvo::resources::LoadBitmapImage(232);
    const QImage empty = kelvo::resources::LoadBitmapImage(233);
    // One shared pixel is a spot check; the comparison after it makes sure the tick changes the
    // picture.
    EXPECT_EQ(ticked.pixel(2, 2), empty.pixel(2, 2));
    EXPECT_NE(ticked, empty);
}

// The tree's pictures at 2x are their 1x design drawn finer: each pixel of
// the 1x picture keeps its colour in at least half of its square of four.
TEST(Bitmaps, TreePicturesAt2xAreTheir1xDesign) {
    for (int id : {231, 232, 233}) {
        const QImage small = kelvo::resources::LoadBitmapImage(id);
        const QImage large = kelvo::resources::LoadBitmapImage(id, 2);
        ASSERT_EQ(large.size(), small.size() * 2) << id;
        for (int y = 0; y < small.height(); ++y) {
            for (int x = 0; x < small.width(); ++x) {
                int kept = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        kept += large.pixel(2 * x + dx, 2 * y + dy) == small.pixel(x, y) ? 1 : 0;
                EXPECT_GE(kept, 2) << id << " at " << x << "," << y;
            }
        }
    }
}

TEST(Bitmaps, WindowBackgroundsHaveTheirCaptionBand) {
    for (int id : {199, 207}) {
        const QImage image = kelvo::resources::LoadBitmapImage(id);
        const int mid = image.width() / 2;
        EXPECT_EQ(image.pixel(mid, 0), image.pixel(mid, 1)) << id;  // outline
        EXPECT_LT(qGray(image.pixel(mid, 0)), 24) << id;
        EXPECT_EQ(qGray(image.pixel(mid, 25)), 0) << id;  // black rows 25-26
        EXPECT_EQ(qGray(image.pixel(mid, 26)), 0) << id;
        // Below the band the background must be lighter near the top than near the bottom: row 30
        // against row 230 in the 320 x 240 picture, and against row 470 in the 640 x 480 one.
        EXPECT_GT(qGray(image.pixel(mid + 100, 30)),
                  qGray(image.pixel(mid + 100, image.height() - 10)))
            << id;
    }
}

TEST(AppIcon, HasThreeSizes) {
    for (int size : {16, 32, 48}) {
        const QImage image = kelvo::resources::LoadAppIconImage(size);
        ASSERT_FALSE(image.isNull()) << size;
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
    // A size that is not stored gives a null image, not a scaled one.
    EXPECT_TRUE(kelvo::resources::LoadAppIconImage(24).isNull());
    EXPECT_FALSE(kelvo::resources::LoadResourceData(kelvo::resources::kResourceTypeIcon,
                                                    kelvo::resources::kAppIconId)
                     .isEmpty());
}

}  // namespace
