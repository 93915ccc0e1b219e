#pragma once
// The rules of the check tree that need no widget: depth of a record, how
// records hang together, which pictures an item shows, and what a click on
// a check picture changes.

#include <QString>
#include <map>
#include <vector>

namespace kelvo::skin {
struct CheckTreeItem;
}

namespace kelvo::skin {

// Cuts a text to at most maxUnits UTF-16 units without splitting a pair.
QString TruncateUnits(const QString& text, qsizetype maxUnits);

// Number of leading tab characters.
int TabDepth(const QString& text);
// The text after its leading tab characters.
QString DisplayText(const QString& text);

// Parent references of TreeParents.
inline constexpr int kParentRoot = -1;
inline constexpr int kParentFirstRoot = -2;  // the tree's first root item from before the build

// Parent of each record, built in order from the records' depths: the index
// of an earlier record, kParentRoot, or kParentFirstRoot. A record deeper
// than the current level hangs under the one before it, and the level grows
// by one only, however many tabs it has.
std::vector<int> TreeParents(const std::vector<int>& depths, bool treeHasRootItem);

struct DisplayImages {
    int image = -1;
    int selectedImage = -1;
    friend bool operator==(const DisplayImages&, const DisplayImages&) = default;
};
// Pictures of a record: a checkable item shows the same picture selected or
// not, by its check state; a header shows its two pictures.
DisplayImages DisplayImagesFor(const CheckTreeItem& item, const std::map<QString, int>& checkMap);

// First half of a click on a check picture: updates the checked key and
// unchecks the previously checked item in the map. The clicked item's own
// entry changes only in FinishCheckClick, after the owner was told.
struct CheckClick {
    bool effective = false;   // the item had a key
    bool wasChecked = false;  // the click unchecks the item
    QString previousKey;      // item unchecked by this click, to be redrawn; empty if none
};
CheckClick BeginCheckClick(std::map<QString, int>& checkMap, QString& checkedKey,
                           const QString& itemKey);
void FinishCheckClick(std::map<QString, int>& checkMap, const QString& itemKey,
                      const CheckClick& click);

}  // namespace kelvo::skin
