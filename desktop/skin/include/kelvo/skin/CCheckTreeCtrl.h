#pragma once
// CCheckTreeCtrl: a tree whose checkable items carry a check-box picture;
// clicking the picture checks the item and unchecks the one checked before,
// so at most one item is checked. Texts and pictures are asked of the store
// whenever the tree draws.
//
//   tree->m_pStore = &store;       // or SetStore(&store); not owned
//   tree->BuildTree();             // once, after the store is filled
//   connect(tree, &CCheckTreeCtrl::SelChanged, ...);  // read m_strCheckedKey
//
// Space and Enter tick or untick the current item as a click on its
// picture does.

#include <QPixmap>
#include <QTreeWidget>
#include <vector>

namespace kelvo::skin {
class CTreeItemStore;
}
namespace kelvo::skin {
struct CheckTreeItem;
}

namespace kelvo::skin {

class CCheckTreeCtrl : public QTreeWidget {
    Q_OBJECT

public:
    explicit CCheckTreeCtrl(QWidget* parent = nullptr);
    ~CCheckTreeCtrl() override;

    void SetStore(CTreeItemStore* store) { m_pStore = store; }
    // Inserts every record of the store, expands all and scrolls to the top.
    void BuildTree();

    // Record behind a tree item (null for items not made by BuildTree).
    static CheckTreeItem* RecordOf(const QTreeWidgetItem* item);
    // Where the item's picture is drawn, in viewport coordinates.
    QRect ItemIconRect(QTreeWidgetItem* item) const;
    // Icon for a pair of image-list indexes (normal, selected).
    QIcon IconFor(int image, int selectedImage) const;
    // Ticks the item (unticking the one ticked before) or, when it is the
    // ticked one, unticks it, and tells the owner. Items without a key are
    // left alone. False when nothing changed.
    bool ToggleCheck(QTreeWidgetItem* item);

    CTreeItemStore* m_pStore = nullptr;
    QString m_strCheckedKey;                    // empty when nothing is checked
    QTreeWidgetItem* m_hCheckedItem = nullptr;  // null when nothing is checked

signals:
    // After every effective click on a check picture; m_strCheckedKey
    // already names the new state.
    void SelChanged();
    // After every left click the tree handled, effective or not.
    void TreeClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnClick(const QPoint& viewportPos);
    void RedrawItem(QTreeWidgetItem* item);
    void InvalidateRow(QTreeWidgetItem* item);

    mutable std::vector<QPixmap> m_pixmaps;  // the store's image list, as drawn
    bool m_bSkipNextRelease = false;         // the release that ends a double click
};

}  // namespace kelvo::skin
