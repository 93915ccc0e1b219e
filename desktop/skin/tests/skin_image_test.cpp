/*
 * Checks that a colour key turns exactly matching pixels transparent and leaves the rest opaque,
 * for direct-colour, palette and null pictures.
 */
#include <gtest/gtest.h>
#include <kelvo/skin/SkinImage.h>

namespace {

TEST(WithTransparentColour, OnlyTheKeyColourBecomesTransparent) {
    QImage picture(3, 1, QImage::Format_RGB888);
    picture.setPixelColor(0, 0, QColor(0, 240, 255));
    picture.setPixelColor(1, 0, QColor(0, 240, 254));  // one step off: stays
    picture.setPixelColor(2, 0, QColor(10, 20, 30));
    const QImage result = kelvo::skin::WithTransparentColour(picture, qRgb(0, 240, 255));
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0);
    EXPECT_EQ(result.pixel(1, 0), qRgba(0, 240, 254, 255));
    EXPECT_EQ(result.pixel(2, 0), qRgba(10, 20, 30, 255));
}

TEST(WithTransparentColour, PaletteImagesAreConverted) {
    // The pixels of an indexed picture are positions in its colour table, so the key has to be
    // matched against the looked-up colour: index 0 is white and turns transparent, index 1 is
    // black and stays opaque.
    QImage picture(2, 1, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    picture.setPixel(0, 0, 0);
    picture.setPixel(1, 0, 1);
    const QImage result = kelvo::skin::WithTransparentColour(picture, qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 0);
    EXPECT_EQ(result.pixel(1, 0), qRgba(0, 0, 0, 255));
}

TEST(WithTransparentColour, NullStaysNull) {
    EXPECT_TRUE(kelvo::skin::WithTransparentColour(QImage(), 0).isNull());
}

}  // namespace
