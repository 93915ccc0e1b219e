/*
 * Gives assistive technologies one row-by-row description for two kinds of view: the check tree,
 * and list views that opt in through a property. ItemViewFactory picks the role and creates an
 * ItemViewAccessible, which hands out a RowAccessible for the header or for a row. HeaderRows,
 * FirstRow and NextRow hide the difference between tree and list, so counting, lookup and
 * NotifyCheckChanged share one numbering. A list must be marked with UseSkinListAccessibility
 * before its interface is first requested, since Qt keeps the interface it made for an object.
 */
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>
#include <kelvo/skin/ItemViewAccessible.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <map>

namespace kelvo::skin {

namespace {

// Rows are counted as the views count them in their own accessibility
// events: a tree's header first (hidden or not), then every visible row.
constexpr int kHeaderRows = 1;
// The dynamic property that marks a list as opted in: UseSkinListAccessibility sets it and
// ItemViewFactory reads it.
constexpr char kSkinListProperty[] = "kelvoSkinListAccessibility";

// The offset between a child's index and its row: the first row is child 1 in a tree and child 0
// in a list.
int HeaderRows(const QAbstractItemView* view) {
    return qobject_cast<const QTreeView*>(view) != nullptr ? kHeaderRows : 0;
}

// The view must have a model, so callers that cannot be sure check for one first. An empty view
// gives an invalid index, which ends their loops at once.
QModelIndex FirstRow(const QAbstractItemView* view) {
    return view->model()->index(0, 0, view->rootIndex());
}

QModelIndex NextRow(const QAbstractItemView* view, const QModelIndex& row) {
    // In a tree the next row may be a child or belong to another parent, which sibling() could not
    // reach.
    if (const auto* tree = qobject_cast<const QTreeView*>(view)) return tree->indexBelow(row);
    // Past the last row sibling() returns an invalid index, the same end mark that indexBelow()
    // gives.
    return row.sibling(row.row() + 1, 0);
}

// A row of either kind of view, or a tree's header. Tree() tells the kinds apart: it is null for a
// list, and the methods then leave out check boxes, expanding and the header.
class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // An invalid index stands for a tree's header.
    RowAccessible(QAbstractItemView* view, const QModelIndex& index)
        : m_tree(view), m_index(index), m_bHeader(!index.isValid()) {}

    // The view must still exist in both cases; a row needs its index in the model as well.
    bool isValid() const override { return !m_tree.isNull() && (m_bHeader || m_index.isValid()); }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_tree.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        if (m_bHeader) return Tree() != nullptr ? Tree()->headerItem()->text(0) : QString();
        // A text the model supplies for accessibility wins over the displayed one, which is used
        // when the former is empty.
        const QString told = m_index.data(Qt::AccessibleTextRole).toString();
        return told.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : told;
    }

    QRect rect() const override {
        if (!isValid()) return {};
        if (m_bHeader) {
            const QHeaderView* header = Tree() != nullptr ? Tree()->header() : nullptr;
            return header != nullptr ? QRect(header->mapToGlobal(QPoint(0, 0)), header->size())
                                     : QRect();
        }
        QRect cell = m_tree->visualRect(m_index);
        if (cell.isNull()) return {};
        // Moves the cell from viewport to screen coordinates; the header above needs its own
        // mapping because it is a widget beside the viewport.
        cell.translate(m_tree->viewport()->mapToGlobal(QPoint(0, 0)));
        return cell;
    }

    QAccessible::Role role() const override {
        if (m_bHeader) return QAccessible::ColumnHeader;
        // Comes before the check box test, so a row in a list is a list item even if its model
        // gives it a check state.
        if (Tree() == nullptr) return QAccessible::ListItem;
        return IsOperator() ? QAccessible::CheckBox : QAccessible::TreeItem;
    }

    QAccessible::State state() const override {
        QAccessible::State st;
        QAbstractItemView* tree = m_tree.data();
        if (tree == nullptr || !isValid()) {
            st.invalid = true;
            return st;
        }
        if (m_bHeader) {
            const QHeaderView* header = Tree() != nullptr ? Tree()->header() : nullptr;
            st.invisible = header == nullptr || !header->isVisible();
            return st;
        }
        const QWidget* viewport = tree->viewport();
        // A row can be invisible in a visible view: when scrolled away, its cell no longer meets
        // the viewport.
        if (!tree->isVisible() || viewport == nullptr ||
            !viewport->rect().intersects(tree->visualRect(m_index)))
            st.invisible = true;
        st.focusable = true;
        st.selectable = true;
        if (const QItemSelectionModel* selection = tree->selectionModel()) {
            st.selected = selection->isSelected(m_index);
            // The current row alone is not enough, because a view keeps its current row after
            // losing the keyboard focus.
            st.focused = tree->hasFocus() && selection->currentIndex() == m_index;
        }
        if (IsOperator()) {
            // Set together with checked, so that an unticked box can be told from a row that has
            // no box.
            st.checkable = true;
            st.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        } else if (Tree() != nullptr && m_index.model()->hasChildren(m_index)) {
            st.expandable = true;
            st.expanded = Tree()->isExpanded(m_index);
        }
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast moves the pointer to the second base class, which the caller expects behind the
        // void pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        if (!isValid() || m_bHeader) return {};
        CCheckTreeCtrl* tree = Tree();
        // Selecting is all a list row offers, as it can neither be ticked nor expanded here.
        if (tree == nullptr) return {selectAction()};
        if (IsOperator()) return {toggleAction(), pressAction()};
        return {tree->isExpanded(m_index) ? decreaseAction() : increaseAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid() || m_bHeader) return;
        CCheckTreeCtrl* tree = Tree();
        if (tree == nullptr) {
            // ClearAndSelect replaces the old selection, and setCurrentIndex also makes the row
            // the current one, so selection and current row stay together.
            if (name == selectAction() && m_tree->selectionModel() != nullptr)
                m_tree->selectionModel()->setCurrentIndex(m_index,
                                                          QItemSelectionModel::ClearAndSelect);
            // Leaves for any other action name too, because the code below needs a tree.
            return;
        }
        if (IsOperator() && (name == toggleAction() || name == pressAction()))
            tree->ToggleCheck(tree->itemFromIndex(m_index));
        else if (name == increaseAction())
            tree->expand(m_index);
        else if (name == decreaseAction())
            tree->collapse(m_index);
    }
    // Used both to offer the action and to recognise it, so the two names cannot drift apart.
    static QString selectAction() { return QStringLiteral("Select"); }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    CCheckTreeCtrl* Tree() const { return qobject_cast<CCheckTreeCtrl*>(m_tree.data()); }
    bool IsOperator() const {
        // Both tests count: tree widget items carry the checkable flag by default, while a check
        // state is there only for items that show a box.
        return Tree() != nullptr && (m_index.flags() & Qt::ItemIsUserCheckable) &&
               m_index.data(Qt::CheckStateRole).isValid();
    }

    // Held as the common base class so that one member serves trees and lists; it becomes null
    // when the view is destroyed.
    QPointer<QAbstractItemView> m_tree;
    QPersistentModelIndex m_index;
    // Remembered from construction, since the index of a deleted row becomes invalid just as the
    // header's is.
    bool m_bHeader;
};

// The interface of the whole view. It creates children on demand and keeps their ids until it is
// destroyed itself.
class ItemViewAccessible : public QAccessibleWidget {
public:
    ItemViewAccessible(QAbstractItemView* view, QAccessible::Role role)
        : QAccessibleWidget(view, role) {}

    ~ItemViewAccessible() override {
        if (m_headerId != 0) QAccessible::deleteAccessibleInterface(m_headerId);
        for (const auto& [key, id] : m_ids) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        const QAbstractItemView* view = View();
        // A list view may have no model yet, and FirstRow would then go through a null pointer.
        if (view == nullptr || view->model() == nullptr) return 0;
        int rows = 0;
        for (QModelIndex at = FirstRow(view); at.isValid(); at = NextRow(view, at)) ++rows;
        return HeaderRows(view) + rows;
    }

    QAccessibleInterface* child(int index) const override {
        QAbstractItemView* view = View();
        if (index < 0 || view == nullptr || view->model() == nullptr) return nullptr;
        const int headerRows = HeaderRows(view);
        // Never true for a list, whose header count is 0, so the header child is created for trees
        // alone.
        if (index < headerRows) {
            if (m_headerId == 0)
                m_headerId = QAccessible::registerAccessibleInterface(
                    new RowAccessible(view, QModelIndex()));
            return QAccessible::accessibleInterface(m_headerId);
        }
        QModelIndex at = FirstRow(view);
        // For index 2 a list starts at 0 and takes two steps, to its third row; a tree starts at 1
        // and takes one, to its second.
        for (int row = headerRows; at.isValid() && row < index; ++row) at = NextRow(view, at);
        return at.isValid() ? Cached(at) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        const int count = childCount();
        // Compares pointers, which works because Cached returns the same object for a row while
        // that object is valid.
        for (int i = 0; i < count; ++i)
            if (this->child(i) == child) return i;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QAbstractItemView* tree = View();
        if (tree == nullptr) return nullptr;
        // The point arrives in screen coordinates, but indexAt() expects them relative to the
        // viewport.
        const QPoint local = tree->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = tree->indexAt(local);
        return at.isValid() ? Cached(at) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QAbstractItemView* tree = View();
        if (tree == nullptr || !tree->hasFocus()) return nullptr;
        const QModelIndex current = tree->currentIndex();
        return current.isValid() ? Cached(current) : nullptr;
    }

private:
    QAbstractItemView* View() const { return qobject_cast<QAbstractItemView*>(object()); }

    // One interface per row for the program's life, so a screen reader
    // meets the same object each time it asks.
    QAccessibleInterface* Cached(const QModelIndex& index) const {
        const QPersistentModelIndex key(index);
        if (const auto found = m_ids.find(key); found != m_ids.end()) {
            // Only ids are stored, since Qt owns the interfaces; one that is missing or no longer
            // valid is dropped and made anew.
            QAccessibleInterface* known = QAccessible::accessibleInterface(found->second);
            if (known != nullptr && known->isValid()) return known;
            QAccessible::deleteAccessibleInterface(found->second);
            m_ids.erase(found);
        }
        auto* item = new RowAccessible(View(), index);
        m_ids.emplace(key, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    mutable QAccessible::Id m_headerId = 0;
    mutable std::map<QPersistentModelIndex, QAccessible::Id> m_ids;
};

QAccessibleInterface* ItemViewFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(CCheckTreeCtrl::staticMetaObject.className())) {
        auto* tree = qobject_cast<CCheckTreeCtrl*>(object);
        return tree != nullptr ? new ItemViewAccessible(tree, QAccessible::Tree) : nullptr;
    }
    // The class name is not compared here, so classes derived from QListView are accepted as well.
    auto* list = qobject_cast<QListView*>(object);
    // An unset property reads as false, so an unmarked list gets null and is left to Qt's other
    // factories.
    if (list == nullptr || !list->property(kSkinListProperty).toBool()) return nullptr;
    return new ItemViewAccessible(list, QAccessible::List);
}

}  // namespace

void NotifyCheckChanged(CCheckTreeCtrl* tree, QTreeWidgetItem* item) {
    if (!QAccessible::isActive() || tree == nullptr || item == nullptr) return;
    QAccessibleInterface* treeInterface = QAccessible::queryAccessibleInterface(tree);
    const QModelIndex wanted = tree->indexFromItem(item);
    int row = 0;
    QModelIndex at = FirstRow(tree);
    for (; at.isValid() && at != wanted; at = NextRow(tree, at)) ++row;
    if (treeInterface == nullptr || !at.isValid()) return;
    // The header count is added because the loop started at 0: the third visible row has row 2 and
    // is child 3.
    QAccessibleInterface* child = treeInterface->child(kHeaderRows + row);
    if (child == nullptr) return;
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is set for ticking and unticking alike.
    changed.checked = true;
    QAccessibleStateChangeEvent event(child, changed);
    QAccessible::updateAccessibility(&event);
}

void InstallItemViewAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&ItemViewFactory);
        return true;
    }();
    (void)installed;
}

void UseSkinListAccessibility(QListView* list) {
    if (list == nullptr) return;
    // The mark has no effect without the factory, so it is installed here; repeated calls for
    // further lists install nothing more.
    InstallItemViewAccessibility();
    list->setProperty(kSkinListProperty, true);
}

}  // namespace kelvo::skin
