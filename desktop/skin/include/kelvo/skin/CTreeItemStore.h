#pragma once
// CTreeItemStore: content, pictures and check states of a check tree. The
// owner fills it, enters 0 in m_checkMap under every checkable key, then
// hands it to CCheckTreeCtrl::BuildTree:
//
//   store.AddItem("Russia", 231, 231);                      // header, depth 0
//   store.m_checkMap["Item_0_0"] = 0;
//   store.AddItem("Item_0_0", "\tBeeLine", 232, 233);       // one tab: depth 1

#include <QImage>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace kelvo::skin {

// One tree item. Leading tab characters of the text give its depth.
struct CheckTreeItem {
    static constexpr qsizetype kMaxText = 99;  // UTF-16 units
    static constexpr qsizetype kMaxKey = 51;

    QString m_strText;           // at most kMaxText units
    QString m_strKey;            // empty for a header, which cannot be checked
    int m_nCheckedImage = -1;    // header: its normal picture; -1 = none
    int m_nUncheckedImage = -1;  // header: its picture while selected; -1 = none
};

class CTreeItemStore {
public:
    static constexpr int kImageSize = 16;
    static constexpr QRgb kMaskColour = 0xffffffffu;  // white is transparent

    CTreeItemStore();
    virtual ~CTreeItemStore();
    CTreeItemStore(const CTreeItemStore&) = delete;
    CTreeItemStore& operator=(const CTreeItemStore&) = delete;

    // Adds a checkable item (or a header when key is empty). Texts and keys
    // longer than their fields are cut to fit. Bitmap id 0 = no picture.
    CheckTreeItem* AddItem(const QString& key, const QString& text, int checkedBitmapId,
                           int uncheckedBitmapId);
    // Adds a header (no key).
    CheckTreeItem* AddItem(const QString& text, int checkedBitmapId, int uncheckedBitmapId);

    // Image-list index of a bitmap, adding it on first use; -1 when the id
    // is 0 or the bitmap cannot be loaded or added.
    int ImageIndex(int bitmapId);

    // True when the map holds -1 (checked) under the key.
    bool IsChecked(const QString& key) const;

    const std::vector<std::unique_ptr<CheckTreeItem>>& Items() const { return m_items; }
    // The image list: 16 x 16 pictures, transparent where the bitmap was white.
    const std::vector<QImage>& ImageList() const { return m_images; }

    // Key -> -1 when checked, 0 when not; a missing key counts as unchecked.
    std::map<QString, int> m_checkMap;

private:
    // Appends the 16 x 16 pictures of a bitmap; index of the first, or -1.
    int AddToImageList(const QImage& bitmap);

    std::map<int, int> m_imageCache;
    std::vector<std::unique_ptr<CheckTreeItem>> m_items;
    std::vector<QImage> m_images;
};

}  // namespace kelvo::skin
