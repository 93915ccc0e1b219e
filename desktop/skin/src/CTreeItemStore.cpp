/*
 * Keeps the items of a check tree together with one flat list of square pictures for their check
 * marks. AddItem turns two bitmap ids into picture indices through ImageIndex, which loads a
 * bitmap, has AddToImageList cut it into tiles, and caches the first tile's index by id. Checked
 * state lives outside the items, in a map from key to number where -1 means checked.
 */
#include <kelvo/skin/CTreeItemStore.h>
#include <kelvo/skin/CheckTreeRules.h>
#include <kelvo/skin/SkinBitmaps.h>
#include <kelvo/skin/SkinImage.h>

namespace kelvo::skin {

CTreeItemStore::CTreeItemStore() { m_images.reserve(5); }

CTreeItemStore::~CTreeItemStore() = default;

CheckTreeItem* CTreeItemStore::AddItem(const QString& key, const QString& text, int checkedBitmapId,
                                       int uncheckedBitmapId) {
    auto item = std::make_unique<CheckTreeItem>();
    item->m_strText = TruncateUnits(text, CheckTreeItem::kMaxText);
    item->m_strKey = TruncateUnits(key, CheckTreeItem::kMaxKey);
    item->m_nCheckedImage = ImageIndex(checkedBitmapId);
    item->m_nUncheckedImage = ImageIndex(uncheckedBitmapId);
    m_items.push_back(std::move(item));
    // The item sits on the heap behind a unique_ptr, so this pointer stays valid when m_items
    // grows.
    return m_items.back().get();
}

CheckTreeItem* CTreeItemStore::AddItem(const QString& text, int checkedBitmapId,
                                       int uncheckedBitmapId) {
    return AddItem(QString(), text, checkedBitmapId, uncheckedBitmapId);
}

int CTreeItemStore::ImageIndex(int bitmapId) {
    if (bitmapId == 0) return -1;
    if (const auto cached = m_imageCache.find(bitmapId); cached != m_imageCache.end())
        return cached->second;
    const QImage bitmap = LoadSkinBitmap(bitmapId);
    // A failed load is not cached, so the next item with this id tries again.
    if (bitmap.isNull()) return -1;
    const int index = AddToImageList(bitmap);
    if (index < 0) return -1;
    m_imageCache.emplace(bitmapId, index);
    return index;
}

bool CTreeItemStore::IsChecked(const QString& key) const {
    const auto found = m_checkMap.find(key);
    return found != m_checkMap.end() && found->second == -1;
}

int CTreeItemStore::AddToImageList(const QImage& bitmap) {
    // A bitmap holds as many pictures side by side as 16-pixel columns fit;
    // rows below the 16th are cut, as the list's pictures are 16 high.
    // A 2x bitmap holds the same pictures with twice the pixels each way.
    const int scale = std::max(1, static_cast<int>(bitmap.devicePixelRatio()));
    const int size = kImageSize * scale;
    // At scale 1 a bitmap 40 pixels wide gives 2 pictures and its last 8 columns are dropped; at
    // scale 2 a width of 64 also gives 2.
    const int count = bitmap.width() / size;
    if (count <= 0) return -1;
    const QImage masked = WithTransparentColour(bitmap, kMaskColour);
    const int first = static_cast<int>(m_images.size());
    for (int i = 0; i < count; ++i) {
        QImage picture(size, size, QImage::Format_ARGB32);
        // Rows that a shorter bitmap cannot fill stay transparent.
        picture.fill(0u);
        const QImage part = masked.copy(i * size, 0, size, std::min(size, masked.height()));
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x) picture.setPixel(x, y, part.pixel(x, y));
        picture.setDevicePixelRatio(scale);
        m_images.push_back(picture);
    }
    return first;
}

}  // namespace kelvo::skin
