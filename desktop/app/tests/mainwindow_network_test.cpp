// The network page driven through the real window: clicks on the operator
// tree and the "Set" rule, "Set" for BeeLine against a served handheld and
// the real agent, "Set" with no handheld against a fake link, and an
// operator without a package under a language module.

#include <kelvo/resources/CLanguageModule.h>
#include <kelvo/resources/OperatorNumbering.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CSkinButton.h>

#include <QApplication>
#include <QTreeWidgetItem>
#include <string>

#include "CMainDialog.h"
#include "fake_handheld_link.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using namespace testing;

// Drives the operator tree with mouse clicks at positions worked out from each row's geometry, so
// checking and the "Set" button react as they would to a user. The tree's m_strCheckedKey, "Item_"
// plus country and operator index, is the state that the steps of a test share and compare. Where
// a handheld is served, serving starts before the window is built. Message boxes are collected by
// a recorder that has to exist before "Set" is clicked. The outcome is then read from the boxes
// and from the handheld's listing, registry and files, or from the choices the fake link noted.
const ExpectedBox kSetComplete{resources::kTextSetCompleteCaption, Information,
                               resources::kTextSetCompleteLine, resources::kTextOk, false};

// Indexes count from 0. A missing country or operator gives null, which ClickBox and ClickText
// turn into a test failure instead of a crash.
QTreeWidgetItem* Operator(kelvo::skin::CCheckTreeCtrl& tree, int country, int index) {
    QTreeWidgetItem* countryItem = tree.topLevelItem(country);
    return countryItem != nullptr ? countryItem->child(index) : nullptr;
}

// A failed ASSERT leaves only this helper, not the test that called it, so callers check the
// tree's key afterwards.
void ClickBox(kelvo::skin::CCheckTreeCtrl& tree, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    // Scrolling comes first because the rectangle is in viewport coordinates and would be out of
    // date after a scroll.
    tree.scrollToItem(item);
    const QRect box = tree.ItemIconRect(item);
    ASSERT_FALSE(box.isEmpty());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
}

// Clicks 30 pixels right of the box, at the row's middle height. It does not scroll, so the row
// must already be in view.
void ClickText(kelvo::skin::CCheckTreeCtrl& tree, QTreeWidgetItem* item) {
    ASSERT_NE(item, nullptr);
    const QRect cell = tree.visualItemRect(item);
    const QRect box = tree.ItemIconRect(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(box.right() + 30, cell.center().y()));
}

// A failing command is recorded as a test failure, but its output is still returned and the caller
// goes on.
QString Listing(const ServedHandheld& handheld) {
    QString out;
    EXPECT_EQ(handheld.Run(QStringLiteral("net"), {}, &out), 0) << out.toStdString();
    return out;
}

class NetworkPageTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ClearCatalogueProfile(); }
};

// The steps build on one another: each click starts from the check the one before it left, so
// their order matters.
TEST_F(NetworkPageTest, SetFollowsTheCheckedOperator) {
    ShownMainWindow w;
    w.Click(MainId::NetworkPageButton);
    kelvo::skin::CCheckTreeCtrl& tree = *w->Network().Tree();
    kelvo::skin::CSkinButton* set = w->Button(MainId::Set);
    const QString mtsSpb = QStringLiteral("Item_0_5");

    ClickBox(tree, Operator(tree, 0, 5));
    EXPECT_EQ(tree.m_strCheckedKey, mtsSpb);
    EXPECT_TRUE(set->isEnabled());

    ClickBox(tree, Operator(tree, 0, 0));
    EXPECT_EQ(tree.m_strCheckedKey, QStringLiteral("Item_0_0")) << "BeeLine replaces MTS SPB";
    EXPECT_TRUE(set->isEnabled());

    // Row 3 is unchecked here, so a click wrongly taken as a check would change the key to
    // "Item_0_3".
    ClickText(tree, Operator(tree, 0, 3));
    EXPECT_EQ(tree.m_strCheckedKey, QStringLiteral("Item_0_0"))
        << "a click on a name checks nothing";
    EXPECT_TRUE(set->isEnabled());

    ClickBox(tree, tree.topLevelItem(0));
    EXPECT_EQ(tree.m_strCheckedKey, QStringLiteral("Item_0_0")) << "a country cannot be checked";
    EXPECT_TRUE(set->isEnabled());

    // Row 0 is still checked from the second click, so this one empties the key and "Set" has
    // nothing to work on.
    ClickBox(tree, Operator(tree, 0, 0));
    EXPECT_TRUE(tree.m_strCheckedKey.isEmpty()) << "a second click unchecks";
    EXPECT_FALSE(set->isEnabled());
}

TEST_F(NetworkPageTest, SetForBeeLinePutsItsConnectionsOnTheHandheld) {
    ServedHandheld handheld;
    ASSERT_TRUE(handheld.Serve());
    const QString before = Listing(handheld);
    // Without this, the same search after the job could succeed although the job had added
    // nothing.
    EXPECT_FALSE(before.contains(QStringLiteral("BeeLine"), Qt::CaseInsensitive))
        << before.toStdString();

    ShownMainWindow w;
    w.Click(MainId::NetworkPageButton);
    kelvo::skin::CCheckTreeCtrl& tree = *w->Network().Tree();
    ClickBox(tree, Operator(tree, 0, 0));
    testing::SaveMainGrab(*w, QStringLiteral("page-network-beeline"));
    {
        MessageBoxRecorder boxes;
        w.Click(MainId::Set);
        ExpectBoxes(boxes.Shown(), {kSetComplete});
    }
    const QString after = Listing(handheld);
    EXPECT_TRUE(after.contains(QStringLiteral("BeeLine"), Qt::CaseInsensitive))
        << after.toStdString();
    EXPECT_NE(after, before);
    // The emulated handheld's files lie under "fs" in its folder, so the test can look for them
    // directly.
    EXPECT_TRUE(QFileInfo::exists(handheld.Folder() + QStringLiteral("/fs/Windows/TarvikCPF.cpf")));
    QString flag;
    ASSERT_EQ(handheld.Run(QStringLiteral("reg"),
                           {QStringLiteral("get"), QStringLiteral("HKLM\\SOFTWARE\\KelvoAssistant"),
                            QStringLiteral("NetworkFlag")},
                           &flag),
              0);
    EXPECT_EQ(flag.trimmed(), QStringLiteral("0")) << "the flag is reset after the job";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the wait cursor is gone";
    // The tree keeps its check after the job.
    EXPECT_EQ(tree.m_strCheckedKey, QStringLiteral("Item_0_0"));
    EXPECT_TRUE(w->Button(MainId::Set)->isEnabled());
}

// No handheld, or one whose every session another program holds: the job
// was asked for the checked operator and says which.
TEST_F(NetworkPageTest, SetWithoutAHandheldShowsTheNoDeviceBoxAndABusyOneSaysSo) {
    struct Case {
        const char* name;
        bool present;
        bool busy;
        ExpectedBox box;
        QString line;
    };
    // Each case gets its own link and window, so the count of choices below covers this one click.
    for (const Case& c :
         {Case{"missing", false, false, kNoDevice, {}},
          Case{"busy", true, true, kJobFailed,
               QStringLiteral("The handheld is busy with another job; nothing was changed.")}}) {
        SCOPED_TRACE(c.name);
        FakeHandheldLink handheld;
        handheld.answers.present = c.present;
        handheld.answers.busy = c.busy;
        ShownMainWindow w(handheld);
        w.Click(MainId::NetworkPageButton);
        kelvo::skin::CCheckTreeCtrl& tree = *w->Network().Tree();
        // Operator 2 rather than 0, so that an index left at zero would be noticed.
        ClickBox(tree, Operator(tree, 0, 2));
        MessageBoxRecorder boxes;
        w.Click(MainId::Set);
        ExpectBoxes(boxes.Shown(), {c.box});
        // The "missing" case gives no line of its own, so only its box is compared. The check for
        // an empty list guards the index below.
        if (!c.line.isEmpty() && !boxes.Shown().empty()) {
            EXPECT_EQ(boxes.Shown()[0].lines[0], c.line);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_EQ(handheld.asked.networkChoices.size(), 1u);
        EXPECT_EQ(handheld.asked.networkChoices[0].country, 0);
        EXPECT_EQ(handheld.asked.networkChoices[0].op, 2);
    }
}

// With the Italian module the catalogue reaches country 2, whose "TIM" has
// no package: nothing is sent, and the one box says that nothing changed
// (neither the completion notice nor the note on finishing a connection).
TEST_F(NetworkPageTest, OperatorWithoutPackageSendsNothingAndSaysSo) {
    std::unique_ptr<kelvo::resources::CLanguageModule> module =
        kelvo::resources::CLanguageModule::LoadBeside(testing::ProgramFolder(),
                                                      QStringLiteral("KelvoAssistant"), 0x0410);
    ASSERT_NE(module, nullptr);
    // Takes the module over and removes it on every way out, a failed ASSERT included, so later
    // tests do not run under it. Declared before the window, it is destroyed after it, and the
    // window never outlives its texts.
    struct ModuleInUse {
        explicit ModuleInUse(std::unique_ptr<kelvo::resources::CLanguageModule> m) {
            kelvo::resources::SetLanguageModule(std::move(m));
        }
        ~ModuleInUse() { kelvo::resources::SetLanguageModule(nullptr); }
    } inUse(std::move(module));
    ASSERT_FALSE(kelvo::resources::LoadText(kelvo::resources::CountryTextId(2)).isEmpty());

    ServedHandheld handheld;
    ASSERT_TRUE(handheld.Serve());
    ShownMainWindow w;
    w.Click(MainId::NetworkPageButton);
    kelvo::skin::CCheckTreeCtrl& tree = *w->Network().Tree();
    // Country 2 is the third row, so fewer than three would make the lookups below return null.
    ASSERT_GE(tree.topLevelItemCount(), 3);
    EXPECT_EQ(tree.topLevelItem(2)->text(0),
              kelvo::resources::LoadText(kelvo::resources::CountryTextId(2)));
    QTreeWidgetItem* tim = Operator(tree, 2, 2);
    ASSERT_NE(tim, nullptr);
    EXPECT_EQ(tim->text(0), kelvo::resources::LoadText(resources::kTextOperatorTIM));
    testing::SaveMainGrab(*w, QStringLiteral("page-network-italian"));
    ClickBox(tree, tim);
    // This has to stop the test: with nothing checked "Set" is disabled, and the missing box would
    // hide the real cause.
    ASSERT_EQ(tree.m_strCheckedKey, QStringLiteral("Item_2_2"));

    MessageBoxRecorder boxes;
    w.Click(MainId::Set);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const ShownMessageBox& shown = boxes.Shown()[0];
    EXPECT_EQ(shown.caption, kelvo::resources::LoadText(resources::kTextNetworkPageButton));
    EXPECT_EQ(shown.picture, Warning);
    // Spelled out in full, unlike the texts loaded around it, so it also proves that the
    // operator's name is filled in and the sentence is Italian.
    EXPECT_EQ(shown.lines[0],
              QStringLiteral("Non sono note impostazioni di rete per TIM; non è stato modificato "
                             "nulla."));
    EXPECT_EQ(shown.okText, kelvo::resources::LoadText(resources::kTextOk));
    // The same file that the BeeLine test expects to find after its job.
    EXPECT_FALSE(
        QFileInfo::exists(handheld.Folder() + QStringLiteral("/fs/Windows/TarvikCPF.cpf")));
    EXPECT_FALSE(QFileInfo::exists(handheld.Folder() + QStringLiteral("/fs/Windows/Tolvane.exe")))
        << "the agent is not even copied";
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
