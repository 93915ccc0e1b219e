/*
 * Shows the records of a CTreeItemStore as a one-column tree whose rows are ticked by a click on
 * their picture or by a key. BuildTree makes one item per record; the items copy nothing and ask
 * the record and the store whenever the view wants text, picture or tick. Mouse release and key
 * press both end in ToggleCheck, which updates the store's check map, remembers the ticked item,
 * emits SelChanged, then repaints and tells assistive technologies. The store has to outlive the
 * items, since they point into its records.
 */
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>
#include <kelvo/skin/CheckTreeRules.h>
#include <kelvo/skin/ItemViewAccessible.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QStyledItemDelegate>

#include "TreeBranchStyle.h"

namespace kelvo::skin {

namespace {

// A tree item that asks its record and the store for text and pictures
// each time the tree draws it.
class CheckTreeWidgetItem : public QTreeWidgetItem {
public:
    // Marks the items made here, so that RecordOf and ToggleCheck can cast by type; plain tree
    // items have another value.
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    explicit CheckTreeWidgetItem(CheckTreeItem* record)
        : QTreeWidgetItem(kType), m_pRecord(record) {
        // Checkable for assistive technologies; the tree itself decides
        // every change of the check.
        if (m_pRecord != nullptr && !m_pRecord->m_strKey.isEmpty())
            setFlags(flags() | Qt::ItemIsUserCheckable);
    }

    CheckTreeItem* Record() const { return m_pRecord; }
    // The check changed in the store: views and assistive technologies
    // read the item again.
    void CheckChanged() { emitDataChanged(); }

    // Column 0 is computed at each call, so a changed check map shows at the next paint. Values
    // written with setText() or setCheckState() would not appear.
    QVariant data(int column, int role) const override {
        if (column != 0 || m_pRecord == nullptr) return QTreeWidgetItem::data(column, role);
        if (role == Qt::DisplayRole) return DisplayText(m_pRecord->m_strText);
        if (role == Qt::DecorationRole) {
            auto* tree = qobject_cast<CCheckTreeCtrl*>(treeWidget());
            // An item outside a tree, or in a tree with no store, has no picture.
            if (tree == nullptr || tree->m_pStore == nullptr) return {};
            const DisplayImages images = DisplayImagesFor(*m_pRecord, tree->m_pStore->m_checkMap);
            const QIcon icon = tree->IconFor(images.image, images.selectedImage);
            return icon.isNull() ? QVariant() : QVariant(icon);
        }
        if (role == Qt::CheckStateRole) {
            auto* tree = qobject_cast<CCheckTreeCtrl*>(treeWidget());
            // A record with an empty key is a header: it reports no check state at all, rather
            // than an unticked one.
            if (m_pRecord->m_strKey.isEmpty() || tree == nullptr || tree->m_pStore == nullptr)
                return {};
            return tree->m_pStore->IsChecked(m_pRecord->m_strKey) ? Qt::Checked : Qt::Unchecked;
        }
        return QTreeWidgetItem::data(column, role);
    }

private:
    // Owned by the store, not by the item.
    CheckTreeItem* m_pRecord;
};

// Exposes where the delegate draws an item's picture.
class CheckTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Takes the option by value because initStyleOption fills it in. Using the same preparation as
    // painting keeps the clickable area on the drawn picture.
    QRect DecorationRect(QStyleOptionViewItem option, const QModelIndex& index) const {
        initStyleOption(&option, index);
        // Without a picture the rectangle is empty, so no click can hit it.
        if (!(option.features & QStyleOptionViewItem::HasDecoration)) return {};
        const QWidget* widget = option.widget;
        const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        return style->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, widget);
    }

protected:
    // The check is shown by the item's picture alone, never by a box of the
    // style's, and changes only by the tree's own rules.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Must follow the base call, which turns the flag on for an item that reports a check
        // state.
        option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }
    // The base class would flip a checkable item here on a click or Space, bypassing ToggleCheck.
    bool editorEvent(QEvent* /*event*/, QAbstractItemModel* /*model*/,
                     const QStyleOptionViewItem& /*option*/,
                     const QModelIndex& /*index*/) override {
        return false;
    }
};

// The classic look, with the tree's dotted lines and +/- boxes drawn by the
// skin; one instance serves every tree and lives as long as the
// application.
QStyle* LinedTreeStyle() {
    // Becomes null by itself when the application deletes the style, so a later application object
    // gets a new one.
    static QPointer<QStyle> style;
    if (style.isNull() && qApp != nullptr) {
        if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
            style = new TreeBranchStyle(classic);
            style->setParent(qApp);
        }
    }
    return style.data();
}

}  // namespace

CCheckTreeCtrl::CCheckTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(CTreeItemStore::kImageSize, CTreeItemStore::kImageSize));
    setItemDelegate(new CheckTreeDelegate(this));
    // A widget does not own the style it is given, so the shared one survives this tree. If the
    // style could not be made, the tree keeps its default look.
    if (QStyle* lined = LinedTreeStyle()) setStyle(lined);
    InstallItemViewAccessibility();
}

CCheckTreeCtrl::~CCheckTreeCtrl() = default;

// Gives null for a null item and for items not made by BuildTree; the type check is what makes the
// cast valid.
CheckTreeItem* CCheckTreeCtrl::RecordOf(const QTreeWidgetItem* item) {
    if (item == nullptr || item->type() != CheckTreeWidgetItem::kType) return nullptr;
    return static_cast<const CheckTreeWidgetItem*>(item)->Record();
}

QIcon CCheckTreeCtrl::IconFor(int image, int selectedImage) const {
    if (m_pStore == nullptr) return {};
    const std::vector<QImage>& list = m_pStore->ImageList();
    // Only the number of pictures is compared. Pictures replaced by as many others are picked up
    // because BuildTree empties the cache.
    if (m_pixmaps.size() != list.size()) {
        m_pixmaps.clear();
        m_pixmaps.reserve(list.size());
        for (const QImage& picture : list) m_pixmaps.push_back(QPixmap::fromImage(picture));
    }
    const auto pixmapAt = [this](int index) {
        // With 4 pictures, index -1 or 4 yields a null pixmap, and the icon goes without that
        // picture.
        return index >= 0 && static_cast<std::size_t>(index) < m_pixmaps.size()
                   ? m_pixmaps[static_cast<std::size_t>(index)]
                   : QPixmap();
    };
    const QPixmap normal = pixmapAt(image);
    const QPixmap selected = pixmapAt(selectedImage);
    QIcon icon;
    if (!normal.isNull()) icon.addPixmap(normal, QIcon::Normal);
    // Given explicitly so the style does not tint the selected picture.
    if (!selected.isNull())
        icon.addPixmap(selected, QIcon::Selected);
    else if (!normal.isNull())
        icon.addPixmap(normal, QIcon::Selected);
    return icon;
}

// Adds the store's records to whatever the tree already holds; it does not clear the tree, so a
// second call adds them again.
void CCheckTreeCtrl::BuildTree() {
    if (m_pStore == nullptr) return;
    m_pixmaps.clear();
    const auto& records = m_pStore->Items();
    std::vector<int> depths;
    depths.reserve(records.size());
    for (const auto& record : records) depths.push_back(TabDepth(record->m_strText));

    // Read before any item is added, so it is a root that was there beforehand, or null.
    QTreeWidgetItem* firstRoot = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
    const std::vector<int> parents = TreeParents(depths, firstRoot != nullptr);
    std::vector<QTreeWidgetItem*> created;
    created.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        auto* item = new CheckTreeWidgetItem(records[i].get());
        const int parent = parents[i];
        // An index of 0 or more names an earlier record, whose item must already exist in created;
        // this is why items are made in record order. kParentFirstRoot hangs the item under the
        // old first root, and other negative values make it top level.
        QTreeWidgetItem* parentItem = parent >= 0 ? created[static_cast<std::size_t>(parent)]
                                      : parent == kParentFirstRoot ? firstRoot
                                                                   : nullptr;
        if (parentItem != nullptr)
            parentItem->addChild(item);
        else
            addTopLevelItem(item);
        created.push_back(item);
    }
    if (topLevelItemCount() == 0) return;
    expandAll();
    // Scrolls last, because expanding changes the row layout.
    scrollToItem(topLevelItem(0), QAbstractItemView::PositionAtTop);
}

// Rebuilds the option the view would paint with and asks the delegate for the picture's place, in
// viewport coordinates. An item under a collapsed parent has no cell and gives an empty rectangle.
QRect CCheckTreeCtrl::ItemIconRect(QTreeWidgetItem* item) const {
    if (item == nullptr) return {};
    const QModelIndex index = indexFromItem(item);
    const QRect cell = visualRect(index);
    if (cell.isEmpty()) return {};
    const auto* delegate = dynamic_cast<const CheckTreeDelegate*>(itemDelegate());
    if (delegate == nullptr) return {};
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    // The delegate measures the selected picture in this state, which may differ in size from the
    // normal one.
    if (selectionModel() != nullptr && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    return delegate->DecorationRect(option, index);
}

void CCheckTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so selection and expansion are settled before the tick changes.
    // TreeClicked follows wherever the left button was released, even over empty space.
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (m_bSkipNextRelease) {
        // The second click of a double click is the tree's own.
        m_bSkipNextRelease = false;
        return;
    }
    OnClick(event->position().toPoint());
    emit TreeClicked();
}

void CCheckTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends press, release, double click, release. The first release already toggled, so
    // skipping the second leaves a double click on a picture with one change, not two.
    if (event->button() == Qt::LeftButton) m_bSkipNextRelease = true;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CCheckTreeCtrl::OnClick(const QPoint& viewportPos) {
    QTreeWidgetItem* item = itemAt(viewportPos);
    if (item == nullptr || m_pStore == nullptr) return;
    if (!ItemIconRect(item).contains(viewportPos))
        return;  // label, expand button or empty space: the tree's own business
    ToggleCheck(item);
}

void CCheckTreeCtrl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // A header has nothing to tick; the key still goes no further.
        if (!event->isAutoRepeat()) ToggleCheck(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// Returns false, with nothing changed, for no item, no store, a foreign item or a header.
bool CCheckTreeCtrl::ToggleCheck(QTreeWidgetItem* item) {
    if (item == nullptr || m_pStore == nullptr) return false;
    CheckTreeItem* record = RecordOf(item);
    if (record == nullptr || record->m_strKey.isEmpty()) return false;

    // Kept because m_hCheckedItem is overwritten below, while the old item still needs a repaint
    // and a notice.
    QTreeWidgetItem* previous = m_hCheckedItem;
    const CheckClick click =
        BeginCheckClick(m_pStore->m_checkMap, m_strCheckedKey, record->m_strKey);
    // With A ticked, a click on B repaints A and remembers B; another click on B finds it ticked
    // and remembers none.
    if (!click.wasChecked) {
        if (!click.previousKey.isEmpty() && previous != nullptr) RedrawItem(previous);
        m_hCheckedItem = item;
    } else {
        m_hCheckedItem = nullptr;
    }
    // Listeners run between the two halves of the click, before FinishCheckClick. They must not
    // delete items or records, because item, previous and record are used afterwards.
    emit SelChanged();
    FinishCheckClick(m_pStore->m_checkMap, record->m_strKey, click);
    RedrawItem(item);
    for (QTreeWidgetItem* changed : {previous, item}) {
        if (changed != nullptr && changed->type() == CheckTreeWidgetItem::kType)
            static_cast<CheckTreeWidgetItem*>(changed)->CheckChanged();
    }
    // A separate loop, so both items have announced their new data before assistive technologies
    // are told of either.
    for (QTreeWidgetItem* changed : {previous, item})
        if (changed != nullptr) NotifyCheckChanged(this, changed);
    return true;
}

void CCheckTreeCtrl::InvalidateRow(QTreeWidgetItem* item) {
    const QRect cell = visualItemRect(item);
    if (cell.isEmpty()) return;
    // Covers the full viewport width, because the cell starts after the indentation where the
    // lines and +/- box are drawn.
    viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
}

// Repaints the item's row and those below it, descending only into expanded children. Rows that
// are not laid out have an empty rectangle and are skipped by InvalidateRow.
void CCheckTreeCtrl::RedrawItem(QTreeWidgetItem* item) {
    InvalidateRow(item);
    const QModelIndex index = indexFromItem(item);
    const int children = model()->rowCount(index);
    for (int i = 0; i < children; ++i) {
        QTreeWidgetItem* child = itemFromIndex(model()->index(i, 0, index));
        if (child == nullptr) continue;
        if (child->childCount() > 0 && child->isExpanded())
            RedrawItem(child);
        else
            InvalidateRow(child);
    }
}

}  // namespace kelvo::skin
