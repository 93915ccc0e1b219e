/*
 * Holds the tree's rules as plain functions over strings, depths and a check map, with no widget
 * involved. Leading tabs give a row's depth, and TreeParents turns the depths into parent indices.
 * A click runs in two steps: BeginCheckClick unchecks the previous key, and FinishCheckClick later
 * writes the clicked key's own new state.
 */
#include <kelvo/skin/CTreeItemStore.h>
#include <kelvo/skin/CheckTreeRules.h>

namespace kelvo::skin {

QString TruncateUnits(const QString& text, qsizetype maxUnits) {
    if (text.size() <= maxUnits) return text;
    qsizetype cut = maxUnits;
    // Cutting after a high surrogate would leave half a character, so the result may be one unit
    // shorter than the limit.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut);
}

int TabDepth(const QString& text) {
    int depth = 0;
    while (depth < text.size() && text.at(depth) == QLatin1Char('\t')) ++depth;
    return depth;
}

QString DisplayText(const QString& text) { return text.mid(TabDepth(text)); }

std::vector<int> TreeParents(const std::vector<int>& depths, bool treeHasRootItem) {
    std::vector<int> parents;
    parents.reserve(depths.size());
    const auto parentOf = [&parents](int node) {
        return node >= 0 ? parents[static_cast<std::size_t>(node)] : kParentRoot;
    };
    // Depths 0, 1, 2, 1, 0 with no root item give the parents root, 0, 1, 0, root: each step back
    // up climbs one more parent from the previous row.
    int level = 0;
    int last = treeHasRootItem ? kParentFirstRoot : kParentRoot;
    for (std::size_t i = 0; i < depths.size(); ++i) {
        const int depth = depths[i];
        int parent = kParentRoot;
        if (depth == level) {
            parent = parentOf(last);
        } else if (depth > level) {
            parent = last;
            // Level rises by one however many tabs a row adds, since a row can hang only directly
            // under the one before it.
            ++level;
        } else {
            parent = parentOf(last);
            for (int step = 0; step < level - depth; ++step) parent = parentOf(parent);
            level = depth;
        }
        parents.push_back(parent);
        last = static_cast<int>(i);
    }
    return parents;
}

DisplayImages DisplayImagesFor(const CheckTreeItem& item, const std::map<QString, int>& checkMap) {
    // Without a key there is no state to look up, so both pictures are handed out; with a key,
    // both slots get the same one.
    if (item.m_strKey.isEmpty()) return {item.m_nCheckedImage, item.m_nUncheckedImage};
    const auto found = checkMap.find(item.m_strKey);
    const bool checked = found != checkMap.end() && found->second == -1;
    const int picture = checked ? item.m_nCheckedImage : item.m_nUncheckedImage;
    return {picture, picture};
}

CheckClick BeginCheckClick(std::map<QString, int>& checkMap, QString& checkedKey,
                           const QString& itemKey) {
    CheckClick click;
    if (itemKey.isEmpty()) return click;
    click.effective = true;
    const auto found = checkMap.find(itemKey);
    click.wasChecked = found != checkMap.end() && found->second == -1;
    if (!click.wasChecked) {
        // At most one key is remembered as checked, so checking another first clears the old one
        // and reports it in previousKey.
        if (!checkedKey.isEmpty()) {
            checkMap[checkedKey] = 0;
            click.previousKey = checkedKey;
        }
        checkedKey = itemKey;
    } else {
        checkedKey.clear();
    }
    return click;
}

void FinishCheckClick(std::map<QString, int>& checkMap, const QString& itemKey,
                      const CheckClick& click) {
    if (!click.effective) return;
    checkMap[itemKey] = click.wasChecked ? 0 : -1;
}

}  // namespace kelvo::skin
