// The window on a 200 % screen (QT_SCALE_FACTOR=2): every control keeps
// its place of the 1x layout, and the pictures come from the 2x set, drawn
// pixel for pixel, not the 1x set blown up; so are the boxes of the
// operator tree.

#include <kelvo/resources/Bitmaps.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/SkinBitmaps.h>

#include <QLabel>
#include <algorithm>
#include <string>

#include "CSkinMessageBox.h"
#include "MainDialogLayout.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

constexpr int kRestorePageNormal = 225;  // the restore page button, not chosen
constexpr int kInformationPicture = 206;

// Pixels of `picture` (a 2x bitmap) that differ from `grab` with the
// picture's top-left corner at `at` (device pixels), over `rows` rows.
int DifferingPixels(const QImage& grab, const QImage& picture, QPoint at, int rows) {
    const QImage wanted = picture.convertToFormat(QImage::Format_RGB32);
    const QImage got = grab.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < wanted.width(); ++x)
            differing += got.pixel(at.x() + x, at.y() + y) != wanted.pixel(x, y) ? 1 : 0;
    return differing;
}

// The 1x picture blown up to twice its size, as Qt would scale it.
QImage BlownUp(const QImage& small) {
    return small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
QImage BlownUp(int id) { return BlownUp(resources::LoadBitmapImage(id)); }

// The 2 x 2 squares of device pixels, laid from `origin`, that are not of
// one colour.
int MixedSquares(const QImage& image, QPoint origin) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    int mixed = 0;
    for (int y = origin.y(); y + 1 < pixels.height(); y += 2) {
        for (int x = origin.x(); x + 1 < pixels.width(); x += 2) {
            const QRgb corner = pixels.pixel(x, y);
            mixed += pixels.pixel(x + 1, y) != corner || pixels.pixel(x, y + 1) != corner ||
                             pixels.pixel(x + 1, y + 1) != corner
                         ? 1
                         : 0;
        }
    }
    return mixed;
}

// The fewest mixed squares over the four ways of laying them. A 1x drawing
// with each pixel made a square of four has none, however it is placed; a
// drawing at 2x has some wherever an edge, a step or a fine line falls
// inside one.
int FewestMixedSquares(const QImage& image) {
    int fewest = MixedSquares(image, {0, 0});
    for (const QPoint origin : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
        fewest = std::min(fewest, MixedSquares(image, origin));
    return fewest;
}

// Drawn at 2x, not doubled: enough of its squares are mixed that a few
// stray pixels would not pass.
void ExpectDrawnAt2x(const QImage& picture, const QImage& small, const std::string& what) {
    EXPECT_EQ(FewestMixedSquares(BlownUp(small)), 0) << what << ": doubling leaves no square mixed";
    EXPECT_TRUE(picture.convertToFormat(QImage::Format_RGB32) !=
                BlownUp(small).convertToFormat(QImage::Format_RGB32))
        << what << " is only the 1x picture blown up";
    const int squares = (picture.width() / 2) * (picture.height() / 2);
    EXPECT_GE(FewestMixedSquares(picture), std::max(4, squares / 50))
        << what << " is mostly the 1x picture blown up (of " << squares << " squares)";
}

TEST(HighDpi, TheScreenAsksForThe2xSet) {
    ASSERT_GE(qApp->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    EXPECT_EQ(resources::BitmapScaleFor(1.0), 1);
    EXPECT_EQ(resources::BitmapScaleFor(1.25), 1);
    EXPECT_EQ(resources::BitmapScaleFor(1.5), 2);
    EXPECT_EQ(resources::BitmapScaleFor(2.0), 2);
    for (const resources::BitmapInfo& info : resources::AllBitmaps()) {
        const QImage picture = skin::LoadSkinBitmap(info.id);
        EXPECT_EQ(picture.size(), QSize(2 * info.width, 2 * info.height)) << info.id;
        EXPECT_EQ(picture.devicePixelRatio(), 2.0) << info.id;
        ExpectDrawnAt2x(picture, resources::LoadBitmapImage(info.id),
                        "bitmap " + std::to_string(info.id));
    }
}

TEST(HighDpi, MainWindowKeepsItsLayoutWithSharpPictures) {
    testing::ShownMainWindow window;
    EXPECT_EQ(window->size(), QSize(kMainWidth, kMainHeight));
    EXPECT_EQ(window->Control(MainId::Backup)->geometry(), QRect(509, 424, 93, 30));
    EXPECT_EQ(window->Control(MainId::RestorePageButton)->geometry(), QRect(2, 137, 217, 110));

    const QImage grab = window->grab().toImage();
    ASSERT_EQ(grab.size(), QSize(2 * kMainWidth, 2 * kMainHeight));
    // The picture part of the restore page button, above its caption band.
    const QImage picture = resources::LoadBitmapImage(kRestorePageNormal, 2);
    const QPoint at(2 * 2, 2 * 137);
    EXPECT_EQ(DifferingPixels(grab, picture, at, 2 * 80), 0);
    EXPECT_GT(DifferingPixels(grab, BlownUp(kRestorePageNormal), at, 2 * 80), 1000);
    testing::SaveGrab(grab, QStringLiteral("main-at-scale-2"), testing::kMainGrabFolder);
}

TEST(HighDpi, OperatorTreeBoxesAreDrawnAt2x) {
    testing::ShownMainWindow window;
    window.Click(MainId::NetworkPageButton);
    skin::CCheckTreeCtrl& tree = *window->Network().Tree();
    QTreeWidgetItem* country = tree.topLevelItem(0);
    ASSERT_NE(country, nullptr);
    QWidget& viewport = *tree.viewport();
    for (const bool expanded : {true, false}) {
        country->setExpanded(expanded);
        // The +/- box, 9 window pixels square, in the middle of the space
        // before the country's picture.
        const QRect row = tree.visualItemRect(country);
        const QPoint middle(row.left() - tree.indentation() + tree.indentation() / 2,
                            row.top() + row.height() / 2);
        const QRect box(middle - QPoint(4, 4), QSize(9, 9));
        const QImage grab = viewport.grab(box).toImage();
        ASSERT_EQ(grab.size(), box.size() * 2);
        QImage small(box.size(), QImage::Format_RGB32);
        viewport.render(&small, {}, QRegion(box));
        ExpectDrawnAt2x(grab, small, expanded ? "the - box" : "the + box");
    }
}

TEST(HighDpi, MessageBoxPictureIsThe2xOne) {
    CSkinMessageBox box;
    box.SetMessage(QStringLiteral("Backup Complete"), false, QStringLiteral("Done."), {}, {},
                   QStringLiteral("OK"), false);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QLabel* picture = box.InformationPicture();
    EXPECT_EQ(picture->size(), QSize(43, 45)) << "the place of the 1x picture";
    const QImage grab = box.grab().toImage();
    const QImage wanted = resources::LoadBitmapImage(kInformationPicture, 2);
    EXPECT_EQ(DifferingPixels(grab, wanted, picture->pos() * 2, wanted.height()), 0);
    box.reject();
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    return kelvo::app::testing::RunMainWindowTests(argc, argv);
}
