#pragma once
// How assistive technologies see the skin's item views. In the check tree
// operators are check boxes that say whether they are ticked and countries
// are expandable only when they have operators; in a list given to
// UseSkinListAccessibility its lines are list items. A row claims the focus
// only while its view has the keyboard.
//
//   skin::UseSkinListAccessibility(list);  // before anything asks for it

class QListView;
class QTreeWidgetItem;

namespace kelvo::skin {

class CCheckTreeCtrl;

// Installs the factory once per process (the check tree does it itself).
void InstallItemViewAccessibility();
// The list's rows as above; call before the list is first seen by the bus.
void UseSkinListAccessibility(QListView* list);
// Tells assistive technologies that the item's tick changed.
void NotifyCheckChanged(CCheckTreeCtrl* tree, QTreeWidgetItem* item);

}  // namespace kelvo::skin
