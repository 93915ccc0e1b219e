#pragma once
// How assistive technologies see a CCheckTreeCtrl: operators are check boxes
// that say whether they are ticked, headers are tree items that are
// expandable only when they have children.

class QTreeWidgetItem;

namespace kelvo::skin {

class CCheckTreeCtrl;

// Installs the tree's accessibility factory once per process.
void InstallCheckTreeAccessibility();
// Tells assistive technologies that the item's tick changed.
void NotifyCheckChanged(CCheckTreeCtrl* tree, QTreeWidgetItem* item);

}  // namespace kelvo::skin
