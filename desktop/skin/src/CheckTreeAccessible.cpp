/*
 * Presents a CCheckTreeCtrl to assistive technologies as a flat run of children: child 0 is the
 * header and the rows follow from 1. Qt asks CheckTreeFactory for the tree's interface, and the
 * CheckTreeAccessible made there creates a row's child the first time that row is asked for. The
 * children read text, state and position from the tree at each call, so they hold no copies to
 * refresh. NotifyCheckChanged finds a row's child by the same numbering, so it and child() must
 * count alike.
 */
#include "CheckTreeAccessible.h"

#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <map>

namespace kelvo::skin {

namespace {

// Rows are counted as the tree view counts them in its own accessibility
// events: the header first (hidden or not), then every visible row.
constexpr int kHeaderRows = 1;

// One child of the tree, a row or the header. It reports no children even for a row with rows
// below it, because the tree's interface lists the rows of all levels side by side.
class CheckTreeAccessibleItem : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // An invalid index stands for the header.
    CheckTreeAccessibleItem(CCheckTreeCtrl* tree, const QModelIndex& index)
        : m_tree(tree), m_index(index), m_bHeader(!index.isValid()) {}

    // The header has no index, so for it the tree alone decides. A row also stops being valid once
    // its index is gone from the model.
    bool isValid() const override { return !m_tree.isNull() && (m_bHeader || m_index.isValid()); }
    // No QObject stands behind a row, so Qt knows it by the id it is registered under.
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
        if (m_bHeader) return m_tree->headerItem()->text(0);
        return m_index.data(Qt::DisplayRole).toString();
    }

    QRect rect() const override {
        if (!isValid()) return {};
        if (m_bHeader) {
            const QHeaderView* header = m_tree->header();
            return QRect(header->mapToGlobal(QPoint(0, 0)), header->size());
        }
        QRect cell = m_tree->visualRect(m_index);
        // A row that is not laid out, such as one under a collapsed parent, has no cell; it gets
        // an empty rectangle, not one at the viewport's corner.
        if (cell.isNull()) return {};
        // visualRect() answers in viewport coordinates and callers need screen ones: a cell at (0,
        // 20) in a viewport at (100, 200) becomes (100, 220).
        cell.translate(m_tree->viewport()->mapToGlobal(QPoint(0, 0)));
        return cell;
    }

    QAccessible::Role role() const override {
        if (m_bHeader) return QAccessible::ColumnHeader;
        return IsOperator() ? QAccessible::CheckBox : QAccessible::TreeItem;
    }

    QAccessible::State state() const override {
        QAccessible::State st;
        CCheckTreeCtrl* tree = m_tree.data();
        if (tree == nullptr || !isValid()) {
            st.invalid = true;
            return st;
        }
        if (m_bHeader) {
            const QHeaderView* header = tree->header();
            st.invisible = header == nullptr || !header->isVisible();
            return st;
        }
        const QWidget* viewport = tree->viewport();
        // The intersection test catches rows scrolled out of view, whose cell lies outside the
        // viewport while the tree itself is visible.
        if (!tree->isVisible() || viewport == nullptr ||
            !viewport->rect().intersects(tree->visualRect(m_index)))
            st.invisible = true;
        st.focusable = true;
        st.selectable = true;
        if (const QItemSelectionModel* selection = tree->selectionModel()) {
            st.selected = selection->isSelected(m_index);
            // Keyboard focus belongs to the tree widget, so a row is focused only while it is the
            // current row of a tree that has the focus.
            st.focused = tree->hasFocus() && selection->currentIndex() == m_index;
        }
        if (IsOperator()) {
            st.checkable = true;
            // A partly checked item is reported as not checked, since only Qt::Checked passes.
            st.checked = m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        } else if (m_index.model()->hasChildren(m_index)) {
            st.expandable = true;
            st.expanded = tree->isExpanded(m_index);
        }
        return st;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The action interface is a second base class at its own address inside the object.
        // Without the cast the void pointer would lead to the wrong base.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override {
        if (!isValid() || m_bHeader) return {};
        if (IsOperator()) return {toggleAction(), pressAction()};
        return {m_tree->isExpanded(m_index) ? decreaseAction() : increaseAction()};
    }
    void doAction(const QString& name) override {
        if (!isValid() || m_bHeader) return;
        QTreeWidgetItem* item = m_tree->itemFromIndex(m_index);
        // Toggle and press have the same effect on a check box, so a reader that knows only one of
        // them can still tick it.
        if (IsOperator() && (name == toggleAction() || name == pressAction()))
            m_tree->ToggleCheck(item);
        else if (name == increaseAction())
            m_tree->expand(m_index);
        else if (name == decreaseAction())
            m_tree->collapse(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool IsOperator() const {
        // The flag alone is not enough: a QTreeWidgetItem is user checkable by default, and shows
        // a box only once it has a check state.
        return (m_index.flags() & Qt::ItemIsUserCheckable) &&
               m_index.data(Qt::CheckStateRole).isValid();
    }

    // Turns null when the tree is destroyed, which lets a child that outlives it answer as
    // invalid.
    QPointer<CCheckTreeCtrl> m_tree;
    // Persistent, so it follows its row when others are inserted or removed above it.
    QPersistentModelIndex m_index;
    // Fixed at construction, because a removed row's index turns invalid too and would otherwise
    // pass for the header.
    bool m_bHeader;
};

class CheckTreeAccessible : public QAccessibleWidget {
public:
    explicit CheckTreeAccessible(CCheckTreeCtrl* tree)
        : QAccessibleWidget(tree, QAccessible::Tree) {}

    ~CheckTreeAccessible() override {
        // Qt owns the registered children, so they are released through their ids and not with
        // delete. Id 0 means that the header was never asked for.
        if (m_headerId != 0) QAccessible::deleteAccessibleInterface(m_headerId);
        for (const auto& [key, id] : m_ids) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        const CCheckTreeCtrl* tree = Tree();
        if (tree == nullptr) return 0;
        int rows = 0;
        // indexBelow() steps into expanded rows and past collapsed ones. A header and three such
        // rows give 4; an empty tree gives 1.
        for (QModelIndex at = FirstRow(); at.isValid(); at = tree->indexBelow(at)) ++rows;
        return kHeaderRows + rows;
    }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || Tree() == nullptr) return nullptr;
        if (index < kHeaderRows) {
            if (m_headerId == 0)
                m_headerId = QAccessible::registerAccessibleInterface(
                    new CheckTreeAccessibleItem(Tree(), QModelIndex()));
            return QAccessible::accessibleInterface(m_headerId);
        }
        QModelIndex at = FirstRow();
        // Child 1 is the first row, so index 2 takes one step down. An index past the end runs
        // into an invalid row and gives null.
        for (int row = kHeaderRows; at.isValid() && row < index; ++row) at = Tree()->indexBelow(at);
        return at.isValid() ? Cached(at) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        // Each child(i) walks from the top again and creates the children it passes, so a late
        // match in a long tree is costly.
        const int count = childCount();
        for (int i = 0; i < count; ++i)
            if (this->child(i) == child) return i;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const CCheckTreeCtrl* tree = Tree();
        if (tree == nullptr) return nullptr;
        const QPoint local = tree->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex at = tree->indexAt(local);
        return at.isValid() ? Cached(at) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const CCheckTreeCtrl* tree = Tree();
        if (tree == nullptr || !tree->hasFocus()) return nullptr;
        const QModelIndex current = tree->currentIndex();
        return current.isValid() ? Cached(current) : nullptr;
    }

private:
    CCheckTreeCtrl* Tree() const { return qobject_cast<CCheckTreeCtrl*>(object()); }

    QModelIndex FirstRow() const {
        const CCheckTreeCtrl* tree = Tree();
        return tree->model()->index(0, 0, tree->rootIndex());
    }

    // One interface per row for the program's life, so a screen reader
    // meets the same object each time it asks.
    QAccessibleInterface* Cached(const QModelIndex& index) const {
        // Built before the search because the map is keyed by persistent indexes.
        const QPersistentModelIndex key(index);
        if (const auto found = m_ids.find(key); found != m_ids.end()) {
            QAccessibleInterface* known = QAccessible::accessibleInterface(found->second);
            if (known != nullptr && known->isValid()) return known;
            QAccessible::deleteAccessibleInterface(found->second);
            m_ids.erase(found);
        }
        auto* item = new CheckTreeAccessibleItem(Tree(), index);
        m_ids.emplace(key, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    mutable QAccessible::Id m_headerId = 0;
    mutable std::map<QPersistentModelIndex, QAccessible::Id> m_ids;
};

QAccessibleInterface* CheckTreeFactory(const QString& className, QObject* object) {
    // An exact match on the class name; null for another class lets Qt try its other factories.
    if (className != QLatin1String(CCheckTreeCtrl::staticMetaObject.className())) return nullptr;
    auto* tree = qobject_cast<CCheckTreeCtrl*>(object);
    return tree != nullptr ? new CheckTreeAccessible(tree) : nullptr;
}

}  // namespace

void NotifyCheckChanged(CCheckTreeCtrl* tree, QTreeWidgetItem* item) {
    // The walk below takes time in proportion to the row's position, so it is skipped while no
    // assistive technology listens.
    if (!QAccessible::isActive() || tree == nullptr || item == nullptr) return;
    QAccessibleInterface* treeInterface = QAccessible::queryAccessibleInterface(tree);
    const QModelIndex wanted = tree->indexFromItem(item);
    int row = 0;
    QModelIndex at = tree->model()->index(0, 0, tree->rootIndex());
    // A row hidden under a collapsed parent is never met; the walk then ends on an invalid index
    // and no event is sent.
    for (; at.isValid() && at != wanted; at = tree->indexBelow(at)) ++row;
    if (treeInterface == nullptr || !at.isValid()) return;
    QAccessibleInterface* child = treeInterface->child(kHeaderRows + row);
    if (child == nullptr) return;
    QAccessible::State changed;
    // In a state change event a set flag means that this state changed, not that it is now on. It
    // is therefore true for unticking as well, and the listener reads the new value from state().
    changed.checked = true;
    QAccessibleStateChangeEvent event(child, changed);
    QAccessible::updateAccessibility(&event);
}

void InstallCheckTreeAccessibility() {
    // The static is initialised on the first call only, so later calls do not add the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&CheckTreeFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace kelvo::skin
