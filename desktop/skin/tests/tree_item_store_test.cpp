/*
 * Checks the store behind a tree of items with a checked and an unchecked picture. The fixture
 * serves made-up bitmaps by id and counts the loads, so the tests can see both the resulting image
 * list and how often a bitmap was asked for. Items refer to pictures by their index in that list,
 * with -1 for none.
 */
#include <gtest/gtest.h>
#include <kelvo/skin/CTreeItemStore.h>
#include <kelvo/skin/SkinBitmaps.h>

#include "TestPictures.h"

namespace {

class TreeItemStoreTest : public testing::Test {
protected:
    TreeItemStoreTest() {
        QImage network = kelvo::skin::testing::Solid(16, 17, 0xffffffffu);  // white background
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x) network.setPixelColor(x, y, QColor(255, 220, 0));
        // This row lies just below the 16 that are kept. Were the picture scaled or shifted
        // instead of cut, black could show up near row 15, which the masking test looks at.
        network.setPixelColor(5, 16, QColor(0, 0, 0));  // 17th row, must be cut
        table.pictures[231] = network;
        table.pictures[232] = kelvo::skin::testing::Solid(16, 16, 0xffd00000u);
        table.pictures[233] = kelvo::skin::testing::Solid(16, 16, 0xff0000d0u);
        table.pictures[300] =
            kelvo::skin::testing::Solid(32, 16, 0xff00a000u);  // two pictures side by side
        table.pictures[301] =
            kelvo::skin::testing::Solid(8, 16, 0xff00a000u);  // too narrow for one
    }

    kelvo::skin::testing::PictureTable table;
    // The callback reads the table, so the loader is declared after it: members are destroyed in
    // reverse order, and the table outlives both the loader and the store.
    kelvo::skin::ScopedBitmapLoader loader{[this](int id) { return table.Load(id); }};
    kelvo::skin::CTreeItemStore store;
};

TEST_F(TreeItemStoreTest, SameBitmapSharesOneImageAndLoadsOnce) {
    const kelvo::skin::CheckTreeItem* a =
        store.AddItem(QStringLiteral("Item_0_0"), QStringLiteral("\tA"), 232, 233);
    const kelvo::skin::CheckTreeItem* b =
        store.AddItem(QStringLiteral("Item_0_1"), QStringLiteral("\tB"), 232, 233);
    EXPECT_EQ(a->m_nCheckedImage, b->m_nCheckedImage);
    EXPECT_EQ(a->m_nUncheckedImage, b->m_nUncheckedImage);
    EXPECT_NE(a->m_nCheckedImage, a->m_nUncheckedImage);
    EXPECT_EQ(store.ImageList().size(), 2u);
    // Two items used the bitmap, yet one load was enough, because the second found the index
    // already known.
    EXPECT_EQ(table.loads[232], 1);
    EXPECT_EQ(table.loads[233], 1);
}

TEST_F(TreeItemStoreTest, MissingOrZeroIdGivesNoPicture) {
    const kelvo::skin::CheckTreeItem* item =
        store.AddItem(QStringLiteral("k"), QStringLiteral("t"), 0, 999);
    EXPECT_EQ(item->m_nCheckedImage, -1);
    EXPECT_EQ(item->m_nUncheckedImage, -1);
    // Asking with count leaves the map unchanged, whereas loads[0] would insert an entry.
    EXPECT_EQ(table.loads.count(0), 0u);
    // A failure is not remembered: the next use tries again.
    store.ImageIndex(999);
    // One load came from AddItem, the other from the direct call above.
    EXPECT_EQ(table.loads[999], 2);
    // The bitmap loads, but 8 columns do not make one picture of 16, so it adds nothing to the
    // list.
    EXPECT_EQ(store.ImageIndex(301), -1);
    EXPECT_TRUE(store.ImageList().empty());
}

TEST_F(TreeItemStoreTest, PicturesAreSixteenSquareWithWhiteMasked) {
    const int network = store.ImageIndex(231);
    ASSERT_EQ(network, 0);
    const QImage& picture = store.ImageList()[0];
    EXPECT_EQ(picture.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);                // white: transparent
    EXPECT_EQ(picture.pixel(8, 8), qRgba(255, 220, 0, 255));  // picture: opaque
    EXPECT_EQ(qAlpha(picture.pixel(5, 15)), 0);               // row 16 is cut, not shifted in
}

TEST_F(TreeItemStoreTest, WideBitmapAddsOnePicturePerSixteenColumns) {
    EXPECT_EQ(store.ImageIndex(232), 0);
    EXPECT_EQ(store.ImageIndex(300), 1);
    // Bitmap 232 took index 0, and 300, being 32 wide, took 1 and 2, so the next free index is 3.
    EXPECT_EQ(store.ImageIndex(233), 3);
    EXPECT_EQ(store.ImageList().size(), 4u);
}

TEST_F(TreeItemStoreTest, HeaderHasNoKeyAndItemsKeepOrder) {
    store.AddItem(QStringLiteral("Russia"), 231, 231);
    store.AddItem(QStringLiteral("Item_0_0"), QStringLiteral("\tBeeLine"), 232, 233);
    ASSERT_EQ(store.Items().size(), 2u);
    EXPECT_TRUE(store.Items()[0]->m_strKey.isEmpty());
    EXPECT_EQ(store.Items()[0]->m_strText, QStringLiteral("Russia"));
    // Both ids are 231, so the header looks the same whether checked or not.
    EXPECT_EQ(store.Items()[0]->m_nCheckedImage, store.Items()[0]->m_nUncheckedImage);
    EXPECT_EQ(store.Items()[1]->m_strKey, QStringLiteral("Item_0_0"));
}

TEST_F(TreeItemStoreTest, LongTextAndKeyAreCutToTheirFields) {
    const QString text(150, QLatin1Char('t'));
    const QString key(60, QLatin1Char('k'));
    const kelvo::skin::CheckTreeItem* item = store.AddItem(key, text, 0, 0);
    EXPECT_EQ(item->m_strText, text.left(99));
    EXPECT_EQ(item->m_strKey, key.left(51));
    // Strings exactly at the limits, 99 and 51, must lose nothing; this catches a cut that is one
    // too short.
    const kelvo::skin::CheckTreeItem* exact = store.AddItem(key.left(51), text.left(99), 0, 0);
    EXPECT_EQ(exact->m_strText.size(), 99);
    EXPECT_EQ(exact->m_strKey.size(), 51);
}

TEST_F(TreeItemStoreTest, IsCheckedReadsTheMap) {
    // The value decides, not the presence of the key: -1 counts as checked, while 0 and a key that
    // was never set both count as unchecked.
    store.m_checkMap[QStringLiteral("a")] = -1;
    store.m_checkMap[QStringLiteral("b")] = 0;
    EXPECT_TRUE(store.IsChecked(QStringLiteral("a")));
    EXPECT_FALSE(store.IsChecked(QStringLiteral("b")));
    EXPECT_FALSE(store.IsChecked(QStringLiteral("c")));
}

}  // namespace
