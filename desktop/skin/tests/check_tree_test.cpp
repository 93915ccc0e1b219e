/*
 * Tests CCheckTreeCtrl, a tree built from the records of a CTreeItemStore in which at most one
 * operator is ticked. init() makes fresh pictures, loader, store and tree; a test adds its
 * records, has the tree built from them, and then clicks, presses keys or runs accessibility
 * actions. A tick shows up in the store's m_checkMap, in the tree's checked key and item, in the
 * SelChanged signal and in the icon's pixels, and the tests check that these agree. The drawing
 * tests compare the branch lines and boxes pixel by pixel.
 */
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CTreeItemStore.h>
#include <kelvo/skin/SkinBitmaps.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "PixelChecks.h"
#include "TestPictures.h"

using namespace kelvo::skin::testing;

namespace {

// One colour per picture: 232 is drawn for a ticked operator, 233 for an unticked one and 231 for
// a country. The centre pixel of an icon is enough to tell them apart.
constexpr QRgb kTicked = 0xffd00000u;
constexpr QRgb kEmpty = 0xff0000d0u;
constexpr QRgb kNetwork = 0xffffdc00u;

// The position in this list is the index that Operator() and Key() take, so 0 is BeeLine and 5 is
// MTS SPB.
const char* const kOperators[] = {"BeeLine",     "Megafon Moscow", "Megafon Moscow Lite",
                                  "Megafon SPB", "MTS Moscow",     "MTS SPB"};

// Key(0, 5) gives Item_0_5: the country's number, then the operator's place under it.
QString Key(int n, int i) { return QStringLiteral("Item_%1_%2").arg(n).arg(i); }

}  // namespace

class CheckTreeTest : public QObject {
    Q_OBJECT

private:
    // The loader's callback reads this table, so it is declared first and destroyed last.
    PictureTable table;
    std::unique_ptr<kelvo::skin::ScopedBitmapLoader> loader;
    std::unique_ptr<kelvo::skin::CTreeItemStore> store;
    // The tree holds a plain pointer to the store, so it is declared after the store and goes
    // before it.
    std::unique_ptr<kelvo::skin::CCheckTreeCtrl> tree;

    // The catalogue as the network page fills it: one country, six operators.
    void FillCatalogue(int countries = 1) {
        // The order of the records makes the tree: a country has no tab, and the records with one
        // tab that follow become its children.
        for (int n = 0; n < countries; ++n) {
            store->AddItem(QStringLiteral("Country %1").arg(n), 231, 231);
            for (int i = 0; i < 6; ++i) {
                // In m_checkMap 0 means unticked and -1 ticked. Entries are made for the operators
                // only, under the same key as the record.
                store->m_checkMap[Key(n, i)] = 0;
                store->AddItem(Key(n, i), QStringLiteral("\t") + QString::fromLatin1(kOperators[i]),
                               232, 233);
            }
        }
    }
    // Turns the records into items, so a test adds its records to the store before calling this.
    void Build() {
        tree->m_pStore = store.get();
        tree->BuildTree();
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
    }
    // Looks under the first country only and needs a built tree. Operators of another country are
    // reached through topLevelItem().
    QTreeWidgetItem* Operator(int i) { return tree->topLevelItem(0)->child(i); }
    void ClickIcon(QTreeWidgetItem* item) {
        // An item view gets its mouse events through the viewport, and ItemIconRect() is used in
        // the viewport's coordinates, so no conversion is needed.
        Click(tree->viewport(), tree->ItemIconRect(item).center());
    }
    void ClickLabel(QTreeWidgetItem* item) {
        const QRect icon = tree->ItemIconRect(item);
        // Twenty pixels right of the icon lands on the text of the same row, outside the picture
        // that ticks.
        Click(tree->viewport(), {icon.right() + 20, icon.center().y()});
    }
    // Paints the viewport anew on each call, so the pixel shows the state after the latest click
    // or key.
    QRgb IconPixel(QTreeWidgetItem* item) {
        const QImage image = Grab(*tree->viewport());
        const QPoint centre = tree->ItemIconRect(item).center();
        return At(image, centre.x(), centre.y());
    }

private slots:
    void init() {
        table = {};
        // The country picture is one row taller than the others and has a white edge around a
        // square from 3 to 12. Its centre, (7, 8), falls in the coloured part.
        QImage network = Solid(16, 17, 0xffffffffu);
        for (int y = 3; y < 13; ++y)
            for (int x = 3; x < 13; ++x) network.setPixel(x, y, kNetwork);
        table.pictures = {
            {231, network}, {232, Solid(16, 16, kTicked)}, {233, Solid(16, 16, kEmpty)}};
        loader = std::make_unique<kelvo::skin::ScopedBitmapLoader>(
            [this](int id) { return table.Load(id); });
        store = std::make_unique<kelvo::skin::CTreeItemStore>();
        tree = std::make_unique<kelvo::skin::CCheckTreeCtrl>();
        // The fixed size leaves room below a country with six operators, which
        // clicksOffThePictureCheckNothing() needs for its click into empty space.
        tree->resize(368, 300);
    }
    // The tree goes first because it points into the store, and the loader last because the tree
    // draws pictures that came through it.
    void cleanup() {
        tree.reset();
        store.reset();
        loader.reset();
    }

    void buildsExpandedTreeWithTextsWithoutTabs() {
        FillCatalogue();
        // Only the leading tab is taken off the text; the space at the end stays. This record also
        // has no entry in m_checkMap, and the tree is built all the same.
        store->AddItem(Key(0, 6), QStringLiteral("\tMovistar "), 232, 233);
        Build();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* country = tree->topLevelItem(0);
        QVERIFY(country->isExpanded());
        QCOMPARE(country->childCount(), 7);
        QCOMPARE(country->text(0), QStringLiteral("Country 0"));
        QCOMPARE(Operator(0)->text(0), QStringLiteral("BeeLine"));
        QCOMPARE(Operator(6)->text(0), QStringLiteral("Movistar "));
        QCOMPARE(tree->RecordOf(Operator(5))->m_strKey, Key(0, 5));
        QCOMPARE(IconPixel(country), kNetwork);
        QCOMPARE(IconPixel(Operator(0)), kEmpty);
        QVERIFY(tree->m_strCheckedKey.isEmpty());
    }

    // A record goes at most one level below the one before it, however many tabs it has. The first
    // text with two tabs follows a top record and lands on level one; the second then reaches
    // level two, as its child. A record without tabs starts again at the top.
    void depthGrowsOneLevelPerRecord() {
        store->AddItem(QStringLiteral("Top"), 231, 231);
        store->AddItem(QStringLiteral("k1"), QStringLiteral("\t\tTwo tabs"), 232, 233);
        store->AddItem(QStringLiteral("k2"), QStringLiteral("\t\tTwo tabs again"), 232, 233);
        store->AddItem(QStringLiteral("Next"), 231, 231);
        Build();
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* first = tree->topLevelItem(0)->child(0);
        QCOMPARE(first->text(0), QStringLiteral("Two tabs"));
        QCOMPARE(first->childCount(), 1);
        QCOMPARE(first->child(0)->text(0), QStringLiteral("Two tabs again"));
        QVERIFY(first->isExpanded());
    }

    void emptyStoreBuildsEmptyTree() {
        Build();
        QCOMPARE(tree->topLevelItemCount(), 0);
    }

    void checkingAnotherOperatorUnchecksThePrevious() {
        FillCatalogue();
        Build();
        QStringList keysWhenTold;
        // Reads the key inside the signal, which proves that the tree has updated m_strCheckedKey
        // before it tells anyone.
        connect(tree.get(), &kelvo::skin::CCheckTreeCtrl::SelChanged, this,
                [this, &keysWhenTold] { keysWhenTold << tree->m_strCheckedKey; });

        ClickIcon(Operator(5));
        QCOMPARE(tree->m_strCheckedKey, Key(0, 5));
        QCOMPARE(tree->m_hCheckedItem, Operator(5));
        QCOMPARE(store->m_checkMap[Key(0, 5)], -1);
        QCOMPARE(IconPixel(Operator(5)), kTicked);

        // Moving the tick changes two operators but sends one signal, with the new key.
        ClickIcon(Operator(0));
        QCOMPARE(store->m_checkMap[Key(0, 5)], 0);
        QCOMPARE(store->m_checkMap[Key(0, 0)], -1);
        QCOMPARE(tree->m_strCheckedKey, Key(0, 0));
        QCOMPARE(IconPixel(Operator(5)), kEmpty);
        QCOMPARE(IconPixel(Operator(0)), kTicked);
        QCOMPARE(keysWhenTold, (QStringList{Key(0, 5), Key(0, 0)}));

        // A click on the ticked operator takes the tick away: the key becomes empty, the item
        // null, and the signal is sent for this too.
        ClickIcon(Operator(0));
        QVERIFY(tree->m_strCheckedKey.isEmpty());
        QCOMPARE(tree->m_hCheckedItem, nullptr);
        QCOMPARE(store->m_checkMap[Key(0, 0)], 0);
        QCOMPARE(IconPixel(Operator(0)), kEmpty);
        QCOMPARE(keysWhenTold, (QStringList{Key(0, 5), Key(0, 0), QString()}));
    }

    void clicksOffThePictureCheckNothing() {
        FillCatalogue();
        Build();
        QSignalSpy notified(tree.get(), &kelvo::skin::CCheckTreeCtrl::SelChanged);
        QSignalSpy clicked(tree.get(), &kelvo::skin::CCheckTreeCtrl::TreeClicked);
        ClickLabel(Operator(2));
        QCOMPARE(tree->currentItem(), Operator(2));  // the label only selects
        ClickIcon(tree->topLevelItem(0));            // a country cannot be checked
        Click(tree->viewport(), {300, 290});         // empty space
        QCOMPARE(notified.count(), 0);
        // TreeClicked reports the clicks on the label, the country and the empty space alike,
        // while SelChanged stays silent because no tick changed.
        QCOMPARE(clicked.count(), 3);
        QVERIFY(tree->m_strCheckedKey.isEmpty());
        for (int i = 0; i < 6; ++i) QCOMPARE(store->m_checkMap[Key(0, i)], 0);
        QCOMPARE(IconPixel(Operator(2)), kEmpty);
    }

    // Sends the four events of a real double click. If the second press counted as another click
    // it would untick the operator again, leaving an empty key and two signals.
    void doubleClickOnPictureCountsAsOneClick() {
        FillCatalogue();
        Build();
        QSignalSpy notified(tree.get(), &kelvo::skin::CCheckTreeCtrl::SelChanged);
        const QPoint icon = tree->ItemIconRect(Operator(1)).center();
        Press(tree->viewport(), icon);
        Release(tree->viewport(), icon);
        DoubleClick(tree->viewport(), icon);
        Release(tree->viewport(), icon);
        QCOMPARE(notified.count(), 1);
        QCOMPARE(tree->m_strCheckedKey, Key(0, 1));
    }

    void rightClickChecksNothing() {
        FillCatalogue();
        Build();
        const QPoint icon = tree->ItemIconRect(Operator(1)).center();
        SendMouse(tree->viewport(), QEvent::MouseButtonPress, icon, Qt::RightButton);
        SendMouse(tree->viewport(), QEvent::MouseButtonRelease, icon, Qt::RightButton);
        QVERIFY(tree->m_strCheckedKey.isEmpty());
    }

    void onlyOneCheckedAcrossCountries() {
        // A second country shows that the one-tick rule covers the whole tree and not just the
        // children of one parent.
        FillCatalogue(2);
        Build();
        ClickIcon(Operator(3));
        ClickIcon(tree->topLevelItem(1)->child(2));
        QCOMPARE(tree->m_strCheckedKey, Key(1, 2));
        int checked = 0;
        // Counts the ticks in the store itself, so a forgotten -1 would be found even when the
        // tree's own key is right.
        for (const auto& [key, value] : store->m_checkMap) checked += value == -1 ? 1 : 0;
        QCOMPARE(checked, 1);
        QCOMPARE(IconPixel(Operator(3)), kEmpty);
    }

    // The keyboard way: arrows move the current line, Space and Enter tick
    // and untick it under the same one-tick rule as a click on the picture.
    void spaceAndEnterTickTheCurrentOperator() {
        FillCatalogue(2);
        Build();
        tree->setFocus(Qt::TabFocusReason);
        QStringList keysWhenTold;
        connect(tree.get(), &kelvo::skin::CCheckTreeCtrl::SelChanged, this,
                [this, &keysWhenTold] { keysWhenTold << tree->m_strCheckedKey; });
        tree->setCurrentItem(tree->topLevelItem(0));
        QTest::keyClick(tree.get(), Qt::Key_Space);  // a country has nothing to tick
        QVERIFY(keysWhenTold.isEmpty());

        // Starting at the country, the first Down reaches operator 0 and the second operator 1.
        QTest::keyClick(tree.get(), Qt::Key_Down);
        QTest::keyClick(tree.get(), Qt::Key_Down);
        QCOMPARE(tree->currentItem(), Operator(1));
        QTest::keyClick(tree.get(), Qt::Key_Space);
        QCOMPARE(tree->m_strCheckedKey, Key(0, 1));
        QCOMPARE(IconPixel(Operator(1)), kTicked);

        // Only the current item is changed by code here. Return then ticks operator 4 of the
        // second country and clears the tick in the first.
        tree->setCurrentItem(tree->topLevelItem(1)->child(4));
        QTest::keyClick(tree.get(), Qt::Key_Return);
        QCOMPARE(tree->m_strCheckedKey, Key(1, 4));
        QCOMPARE(store->m_checkMap[Key(0, 1)], 0);
        QCOMPARE(IconPixel(Operator(1)), kEmpty);

        // Key_Enter is the key on the number pad, Key_Return the main one; both must toggle, and
        // here the operator is already ticked.
        QTest::keyClick(tree.get(), Qt::Key_Enter);
        QVERIFY(tree->m_strCheckedKey.isEmpty());
        QCOMPARE(store->m_checkMap[Key(1, 4)], 0);
        QCOMPARE(keysWhenTold, (QStringList{Key(0, 1), Key(1, 4), QString()}));
    }

    // Screen readers meet operators as check boxes that say whether they are
    // ticked, and only a country with operators as expandable.
    void assistiveTechnologiesSeeCheckBoxesAndCountries() {
        FillCatalogue();
        store->AddItem(QStringLiteral("Country without operators"), 231, 231);
        Build();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tree.get());
        QVERIFY(iface != nullptr);
        QCOMPARE(iface->role(), QAccessible::Tree);
        // The header, the country, six operators, the empty country.
        QCOMPARE(iface->childCount(), 9);
        QCOMPARE(iface->child(0)->role(), QAccessible::ColumnHeader);
        QVERIFY(iface->child(0)->state().invisible);
        struct Row {
            int child;
            QAccessible::Role role;
            const char* name;
            bool expandable;
        };
        // The children form one flat list in row order after the header at 0. Country 0 is child
        // 1, operator i is child 2 + i, so MTS SPB with i = 5 is child 7, and the empty country
        // follows at 8.
        const Row rows[] = {{1, QAccessible::TreeItem, "Country 0", true},
                            {2, QAccessible::CheckBox, "BeeLine", false},
                            {7, QAccessible::CheckBox, "MTS SPB", false},
                            {8, QAccessible::TreeItem, "Country without operators", false}};
        for (const Row& row : rows) {
            QAccessibleInterface* child = iface->child(row.child);
            QVERIFY(child != nullptr);
            QCOMPARE(child->role(), row.role);
            QCOMPARE(child->text(QAccessible::Name), QString::fromLatin1(row.name));
            QCOMPARE(child->state().expandable, row.expandable);
            // BuildTree() leaves the items open, so at this point whatever can be expanded is
            // expanded.
            QCOMPARE(child->state().expanded, row.expandable);
            QCOMPARE(child->state().checkable, row.role == QAccessible::CheckBox);
            QVERIFY(!child->state().checked);
            QCOMPARE(iface->indexOfChild(child), row.child);
            // Asking twice for a child must give the same interface object, not a new one for the
            // same row.
            QCOMPARE(iface->child(row.child), child);
        }

        // The toggle action ticks as a click does, and moves the tick.
        QSignalSpy changed(tree.get(), &kelvo::skin::CCheckTreeCtrl::SelChanged);
        QAccessibleInterface* first = iface->child(2);
        QAccessibleInterface* last = iface->child(7);
        QVERIFY(first->actionInterface() != nullptr);
        first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(first->state().checked);
        QCOMPARE(tree->m_strCheckedKey, Key(0, 0));
        last->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!first->state().checked);
        QVERIFY(last->state().checked);
        // Two actions give two signals, although the second one also unticks the first operator.
        QCOMPARE(changed.count(), 2);
        // A country has nothing to tick; its action folds it.
        QAccessibleInterface* country = iface->child(1);
        country->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
        QVERIFY(!tree->topLevelItem(0)->isExpanded());
        // The operators of a folded country leave the list: the header and two countries remain.
        // The tick itself outlives the folding.
        QCOMPARE(iface->childCount(), 3);
        QCOMPARE(tree->m_strCheckedKey, Key(0, 5));
    }

    // The classic style draws the lines, the skin the +/- boxes: with one
    // device pixel to a window pixel the tree looks as the classic style
    // alone draws it, pixel for pixel.
    void branchesLookClassicAtOneDevicePixel_data() {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("left to right") << Qt::LeftToRight;
        QTest::newRow("right to left") << Qt::RightToLeft;
    }
    void branchesLookClassicAtOneDevicePixel() {
        QFETCH(Qt::LayoutDirection, direction);
        FillCatalogue(3);
        // Follows an operator on level one, so its two tabs put it on level two, which gives the
        // last operator a child and a box of its own.
        store->AddItem(Key(2, 6), QStringLiteral("\t\tTwo tabs"), 232, 233);
        // A widget does not take ownership of the style it is given, so the style is declared
        // before the tree that uses it and outlives it.
        const std::unique_ptr<QStyle> classicStyle(
            QStyleFactory::create(QStringLiteral("Windows")));
        QVERIFY(classicStyle != nullptr);
        kelvo::skin::CCheckTreeCtrl classic;
        classic.setStyle(classicStyle.get());
        for (kelvo::skin::CCheckTreeCtrl* view : {tree.get(), &classic}) {
            view->setLayoutDirection(direction);
            view->resize(368, 300);
            view->m_pStore = store.get();
            view->BuildTree();
            // With one country folded and the others open, both the plus and the minus boxes are
            // compared.
            view->topLevelItem(1)->setExpanded(false);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        // The lines and boxes of two levels.
        const QImage skinned = Grab(*tree->viewport());
        const int span = 2 * tree->indentation();
        // The branches take up the first two indentation steps, at the left edge or, from right to
        // left, at the right edge.
        const QRect branches(direction == Qt::LeftToRight ? 0 : skinned.width() - span, 0, span,
                             skinned.height());
        // Makes sure that lines were drawn at all, since two blank areas would also be equal.
        QCOMPARE(CountColour(skinned, branches, tree->palette().color(QPalette::Dark).rgb()) > 50,
                 true);
        QCOMPARE(skinned.copy(branches), Grab(*classic.viewport()).copy(branches));
    }

    // With two device pixels to a window pixel the box is drawn in them:
    // centred on the dotted line that leaves it, its frame one device pixel
    // wide, its sign as thick as the lines.
    void boxIsDrawnInDevicePixelsAtTwice() {
        FillCatalogue(2);
        Build();
        tree->topLevelItem(1)->setExpanded(false);
        QWidget& viewport = *tree->viewport();
        // Twice the viewport's size at a ratio of 2, so a window pixel covers two by two image
        // pixels. The rectangles below are in image pixels, hence the factors of 2.
        QImage image(viewport.size() * 2, QImage::Format_RGB32);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        viewport.render(&image);
        image.setDevicePixelRatio(1);
        const QRgb frame = tree->palette().color(QPalette::Dark).rgb();
        const QRgb sign = tree->palette().color(QPalette::Text).rgb();
        for (const bool open : {true, false}) {
            const QRect row = tree->visualItemRect(tree->topLevelItem(open ? 0 : 1));
            // The box sits in the middle of the indentation step just left of the row's content.
            const QPoint middle(row.left() - tree->indentation() + tree->indentation() / 2,
                                row.top() + row.height() / 2);
            // Nine window pixels with the middle one at the centre: the box starts 4 before it and
            // is 18 device pixels wide.
            const QRect box(2 * (middle - QPoint(4, 4)), QSize(18, 18));
            const QRect inside = box.adjusted(1, 1, -1, -1);
            // A frame one pixel wide around an 18 by 18 square has 18 * 18 - 16 * 16 = 68 = 4 * 17
            // pixels. A thicker frame would leave its colour inside and fail the next check.
            QCOMPARE(CountColour(image, box, frame) - CountColour(image, inside, frame), 4 * 17);
            QCOMPARE(CountColour(image, inside, frame), 0);
            // The line above the box: two device pixels wide, as the sign.
            const QRect above(box.left(), box.top() - 6, box.width(), 6);
            QCOMPARE(Extent(image, above, [frame](QRgb p) { return p == frame; }).left(),
                     2 * middle.x());
            const QRect signArea =
                Extent(image, inside, [sign](QRgb p) { return p == (sign | 0xff000000u); });
            // The bar runs 10 pixels long and 2 thick, from 4 before the middle to 5 after it.
            QCOMPARE(signArea, open ? QRect(2 * middle.x() - 4, 2 * middle.y(), 10, 2)
                                    : QRect(2 * middle.x() - 4, 2 * middle.y() - 4, 10, 10));
            // A minus is one bar of 10 * 2 = 20 pixels. A plus has two bars that share a 2 by 2
            // crossing: 20 + 20 - 4 = 36.
            QCOMPARE(CountColour(image, inside, sign), open ? 20 : 36);
        }
    }

    // The table returns a null image for a missing id. The country then has an empty icon
    // rectangle, and the operators keep their pictures.
    void missingPictureShowsNoIcon() {
        table.pictures.erase(231);
        FillCatalogue();
        Build();
        QVERIFY(tree->ItemIconRect(tree->topLevelItem(0)).isEmpty());
        QCOMPARE(IconPixel(Operator(0)), kEmpty);
    }
};

QTEST_MAIN(CheckTreeTest)
#include "check_tree_test.moc"
