// The main window itself, offscreen: what start-up shows, where the layout
// put the controls, page switching, the keys that close it or do nothing,
// and the clean-up when it closes.

#include <kelvo/base/dialog_result.h>
#include <kelvo/link/connect_device.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CCheckTreeCtrl.h>
#include <kelvo/skin/CSkinButton.h>
#include <kelvo/skin/SkinFont.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEvent>
#include <QStringList>
#include <QTimer>
#include <set>

#include "CMainDialog.h"
#include "MainDialogLayout.h"
#include "MeasureText.h"
#include "fake_handheld_link.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using testing::SaveMainGrab;
using testing::ServedHandheld;
using testing::WaitUntil;

// Turns a layout rectangle such as kPageArea into Qt's type, so that it can be tested against a
// painted QRegion.
QRect ToQRect(const PixelRect& r) { return {r.x, r.y, r.width, r.height}; }

// Every control of the window, by id.
std::set<int> AllControlIds() {
    // These four are expected on whichever page is open. The page lists are then merged into a
    // set, so an id that two pages name counts once.
    std::set<int> ids{MainId::BackupPageButton, MainId::RestorePageButton,
                      MainId::NetworkPageButton, MainId::Version};
    for (const int page : {PageBackup, PageRestore, PageNetwork}) {
        for (const int id : PageControls(page)) {
            ids.insert(id);
        }
    }
    return ids;
}

// Asks for each known id and keeps those on screen. A control that does not exist is left out, so
// it shows up as a difference from ExpectedVisible instead of a crash. isVisible() also needs a
// shown parent: with the window hidden the set is empty.
std::set<int> VisibleControls(const app::CMainDialog& window) {
    std::set<int> visible;
    for (const int id : AllControlIds()) {
        if (QWidget* control = window.Control(id); control != nullptr && control->isVisible()) {
            visible.insert(id);
        }
    }
    return visible;
}

// Built from the same PageControls lists as AllControlIds, so comparing the two sets finds both a
// missing control of this page and one left over from another page.
std::set<int> ExpectedVisible(int page) {
    std::set<int> ids{MainId::BackupPageButton, MainId::RestorePageButton,
                      MainId::NetworkPageButton, MainId::Version};
    for (const int id : PageControls(page)) {
        ids.insert(id);
    }
    return ids;
}

// Records the regions the window repainted.
class PaintRecorder : public QObject {
public:
    // Recording starts here, at construction. The recorder keeps a reference, so the widget must
    // outlive it; in the test below it is a local and goes before the fixture's window does.
    explicit PaintRecorder(QWidget& widget) : m_widget(widget) { widget.installEventFilter(this); }
    ~PaintRecorder() override { m_widget.removeEventFilter(this); }
    QRegion painted;

protected:
    // The filter sits on the window alone, so paint events sent to child controls are not
    // recorded. The type is checked before the cast, as other event types are not QPaintEvent
    // objects.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_widget && event->type() == QEvent::Paint) {
            // Regions add up and are not cleared between clicks: a check that an area stayed
            // unpainted has to come before the step that is meant to paint it.
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        // False passes the event on, so the window still paints itself while it is being watched.
        return false;
    }

private:
    QWidget& m_widget;
};

class MainWindowTest : public ::testing::Test {
protected:
    // The catalogue key is removed before the window is made, so entries left by an earlier test
    // cannot enable Restore. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override {
        // An empty catalogue unless a test fills the profile.
        QSettings(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"))
            .remove(QStringLiteral("RestoreFiles"));
        m_window = std::make_unique<app::CMainDialog>(testing::RemoteHandheld());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The pointer is null when a test has already closed and released the window itself, as the
    // Escape test does.
    void TearDown() override {
        if (m_window) {
            m_window->reject();
        }
    }

    // Switches pages by a real click. The page number is the index into kPageButtons, so the page
    // constants must follow that array's order; at() throws for a number outside it.
    void ClickPage(int page) {
        kelvo::skin::CSkinButton* button =
            m_window->Button(kPageButtons.at(static_cast<std::size_t>(page)));
        // Inside a helper this leaves the helper and not the calling test, which then fails again
        // at its own checks of the page.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    std::unique_ptr<app::CMainDialog> m_window;
};

TEST_F(MainWindowTest, StartsOnTheBackupPageWithItsDefaults) {
    app::CMainDialog& w = *m_window;
    EXPECT_EQ(w.size(), QSize(640, 480));
    EXPECT_EQ(w.windowTitle(), kelvo::resources::LoadText(resources::kTextWindowCaption));
    EXPECT_EQ(w.CurrentPage(), PageBackup);
    EXPECT_EQ(VisibleControls(w), ExpectedVisible(PageBackup));

    EXPECT_TRUE(w.Button(MainId::Backup)->isEnabled());
    EXPECT_FALSE(w.Button(MainId::Set)->isEnabled());
    EXPECT_FALSE(w.Button(MainId::Restore)->isEnabled()) << "no catalogue entries";
    EXPECT_TRUE(w.Button(MainId::BackupPageButton)->m_bLatched);
    EXPECT_FALSE(w.Button(MainId::RestorePageButton)->m_bLatched);
    EXPECT_FALSE(w.Button(MainId::NetworkPageButton)->m_bLatched);

    EXPECT_TRUE(w.CheckBox(MainId::DeviceCheck)->isChecked());
    EXPECT_FALSE(w.CheckBox(MainId::SimCheck)->isChecked());
    EXPECT_EQ(w.Edit(MainId::NameEdit)->text(),
              QDate::currentDate().toString(QStringLiteral("'Contacts_'yyyyMMdd")));
    EXPECT_TRUE(w.Edit(MainId::LocationEdit)->isReadOnly());
    EXPECT_EQ(w.Edit(MainId::LocationEdit)->text(), w.AppFolder());
    EXPECT_TRUE(w.AppFolder().endsWith(QStringLiteral("/Kelvo Assistant/")));
    EXPECT_TRUE(QFileInfo(w.AppFolder()).isDir()) << "the data folder is made at start-up";
    EXPECT_EQ(w.Label(MainId::Version)->text(),
              kelvo::resources::LoadText(resources::kTextVersionLabel) + QStringLiteral(" V1.007"));
    EXPECT_TRUE(w.HasFonts());

    // The program's own texts: one country, expanded, with its six operators.
    kelvo::skin::CCheckTreeCtrl* tree = w.Network().Tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0),
              kelvo::resources::LoadText(resources::kTextCountryRussia));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 6);
    EXPECT_TRUE(tree->m_strCheckedKey.isEmpty());
}

// The label spells the version its own way, the patch level in two digits
// (" V1.007" for 1.0.7); it must name the version the project is built as.
TEST_F(MainWindowTest, VersionLabelNamesTheProjectVersion) {
    const QStringList parts = QStringLiteral(KELVO_VERSION).split(u'.');
    ASSERT_EQ(parts.size(), 3) << KELVO_VERSION;
    const QString spelled =
        QStringLiteral(" V%1.%2%3").arg(parts[0], parts[1], parts[2].rightJustified(2, u'0'));
    EXPECT_EQ(m_window->Label(MainId::Version)->text().toStdString(),
              (kelvo::resources::LoadText(resources::kTextVersionLabel) + spelled).toStdString());
}

TEST_F(MainWindowTest, PageTextsAreSizedByTheirWrappedMeasure) {
    app::CMainDialog& w = *m_window;
    int previousBottom = 78;
    for (const int id : {MainId::BackupDescription, MainId::DeviceCheck, MainId::SimCheck,
                         MainId::BackupCaption}) {
        QWidget* control = w.Control(id);
        const TextSize wrapped = MeasureText(control, std::nullopt, kPageTextWrap);
        EXPECT_EQ(control->x(), 246) << id;
        EXPECT_EQ(control->width(), 366) << id;
        EXPECT_EQ(control->height(), wrapped.cy) << id;
        EXPECT_GE(control->y(), previousBottom) << id << " overlaps the text above it";
        previousBottom = control->geometry().bottom() + 1;
    }
    // The two rows below the caption, label and edit side by side.
    const QRect nameLabel = w.Control(MainId::NameLabel)->geometry();
    const QRect nameEdit = w.Control(MainId::NameEdit)->geometry();
    const QRect locationEdit = w.Control(MainId::LocationEdit)->geometry();
    EXPECT_GE(nameLabel.y(), previousBottom);
    EXPECT_EQ(nameEdit.left(), nameLabel.right() + 1);
    EXPECT_EQ(nameEdit.right() + 1, 230 + 295);
    EXPECT_EQ(locationEdit.y(), nameEdit.y() + nameEdit.height() + 30);
    const QRect change = w.Control(MainId::Change)->geometry();
    EXPECT_EQ(change.size(), QSize(93, 30));
    EXPECT_LE(std::abs(change.center().y() - locationEdit.center().y()), 1)
        << "centred on the location row";

    for (const int id : {MainId::ShowContacts, MainId::OperatorTree}) {
        EXPECT_EQ(w.Control(id)->geometry().bottom() + 1, 410) << id;
    }
    for (const int id : {MainId::Backup, MainId::Restore, MainId::Set}) {
        EXPECT_EQ(w.Control(id)->geometry(), QRect(509, 424, 93, 30)) << id;
    }
    // Everything lies inside the window's client area.
    for (const int id : AllControlIds()) {
        EXPECT_TRUE(w.rect().contains(w.Control(id)->geometry())) << id;
    }
}

// Font and text colour of every static and check box, as the control table
// gives them; titles grey, the version label near white, every other text black.
struct TextLook {
    int id;
    int fontHeight;
    QColor colour;
};

TEST_F(MainWindowTest, StaticsAndCheckBoxesHaveTheirFontsAndColours) {
    app::CMainDialog& w = *m_window;
    const QColor title(184, 184, 184);
    const QColor version(234, 234, 234);
    const QColor text(Qt::black);
    const TextLook looks[] = {
        {MainId::BackupTitle, 26, title},       {MainId::RestoreTitle, 26, title},
        {MainId::NetworkTitle, 26, title},      {MainId::Version, 20, version},
        {MainId::BackupDescription, 16, text},  {MainId::DeviceCheck, 16, text},
        {MainId::SimCheck, 16, text},           {MainId::BackupCaption, 16, text},
        {MainId::NameLabel, 16, text},          {MainId::LocationLabel, 16, text},
        {MainId::RestoreDescription, 16, text}, {MainId::RestoreNotice, 16, text},
        {MainId::RestoreCaption, 16, text},     {MainId::NetworkDescription, 16, text},
        {MainId::OperatorCaption, 16, text},
    };
    for (const TextLook& look : looks) {
        QWidget* control = w.Control(look.id);
        ASSERT_NE(control, nullptr) << look.id;
        // The expected size comes from the program's own font maker, so the heights in the table
        // are its arguments and not necessarily pixel sizes.
        const QFont expected = kelvo::skin::MakeSkinFont(look.fontHeight, true);
        EXPECT_EQ(control->font().pixelSize(), expected.pixelSize()) << look.id;
        EXPECT_TRUE(control->font().bold()) << look.id;
        EXPECT_EQ(control->palette().color(QPalette::WindowText), look.colour) << look.id;
        EXPECT_FALSE(control->autoFillBackground()) << look.id << " paints over the skin";
    }
    // The read-only location edit keeps an opaque face-coloured background;
    // the name edit keeps the standard one.
    EXPECT_EQ(w.Edit(MainId::LocationEdit)->palette().color(QPalette::Base), QColor(240, 240, 240));
    // The standard colour is asked of QApplication for this very widget, so the check does not
    // depend on the platform's palette.
    EXPECT_EQ(w.Edit(MainId::NameEdit)->palette().color(QPalette::Base),
              QApplication::palette(w.Edit(MainId::NameEdit)).color(QPalette::Base));
}

TEST_F(MainWindowTest, PageButtonsShowOnlyTheirPage) {
    app::CMainDialog& w = *m_window;
    SaveMainGrab(w, QStringLiteral("page-backup"));
    struct Step {
        int page;
        const char* grab;
    };
    // The window opens on the backup page, so ending with that page makes all three clicks real
    // switches. Its null grab avoids saving a picture that was already taken before the loop.
    for (const Step step : {Step{PageRestore, "page-restore"}, Step{PageNetwork, "page-network"},
                            Step{PageBackup, nullptr}}) {
        ClickPage(step.page);
        EXPECT_EQ(w.CurrentPage(), step.page);
        EXPECT_EQ(VisibleControls(w), ExpectedVisible(step.page));
        // Checks the latch of all three buttons after each click: the one pressed must be latched
        // and the previous one released. Counting through the pages needs their constants to be
        // consecutive.
        for (int page = PageBackup; page <= PageNetwork; ++page) {
            EXPECT_EQ(w.Button(kPageButtons.at(static_cast<std::size_t>(page)))->m_bLatched,
                      page == step.page);
        }
        if (step.grab != nullptr) {
            SaveMainGrab(w, QString::fromLatin1(step.grab));
        }
    }
    // Hiding never touched the enabled states.
    EXPECT_TRUE(w.Button(MainId::Backup)->isEnabled());
    EXPECT_FALSE(w.Button(MainId::Restore)->isEnabled());
    EXPECT_FALSE(w.Button(MainId::Set)->isEnabled());
}

TEST_F(MainWindowTest, PressingTheShownPageButtonRepaintsNoPage) {
    app::CMainDialog& w = *m_window;
    {
        // The switch's own repaint is done before the second press.
        PaintRecorder switched(w);
        ClickPage(PageRestore);
        ASSERT_TRUE(WaitUntil([&] { return switched.painted.intersects(ToQRect(kPageArea)); }));
    }
    QTest::qWait(50);
    PaintRecorder recorder(w);
    ClickPage(PageRestore);
    QTest::qWait(50);
    EXPECT_EQ(w.CurrentPage(), PageRestore);
    EXPECT_FALSE(recorder.painted.intersects(ToQRect(kPageArea)));

    ClickPage(PageNetwork);
    EXPECT_TRUE(WaitUntil([&] { return recorder.painted.intersects(ToQRect(kPageArea)); }, 5000))
        << "a real switch repaints the page area";
}

TEST_F(MainWindowTest, BackupPageKeepsItsStateAcrossPages) {
    app::CMainDialog& w = *m_window;
    QLineEdit* name = w.Edit(MainId::NameEdit);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Holiday"));
    QTest::mouseClick(w.CheckBox(MainId::SimCheck), Qt::LeftButton);
    QTest::mouseClick(w.CheckBox(MainId::DeviceCheck), Qt::LeftButton);
    ClickPage(PageRestore);
    ClickPage(PageBackup);
    EXPECT_EQ(name->text(), QStringLiteral("Holiday"));
    EXPECT_EQ(w.Backup().Name(), QStringLiteral("Holiday"));
    EXPECT_FALSE(w.CheckBox(MainId::DeviceCheck)->isChecked());
    EXPECT_TRUE(w.CheckBox(MainId::SimCheck)->isChecked());
    EXPECT_FALSE(w.Backup().DeviceChosen());
    EXPECT_TRUE(w.Backup().SimChosen());
    EXPECT_EQ(w.Edit(MainId::LocationEdit)->text(), w.AppFolder());
}

TEST_F(MainWindowTest, BackupNeedsANameAndSomethingToBackUp) {
    app::CMainDialog& w = *m_window;
    kelvo::skin::CSkinButton* backup = w.Button(MainId::Backup);
    QLineEdit* name = w.Edit(MainId::NameEdit);
    QCheckBox* device = w.CheckBox(MainId::DeviceCheck);
    QCheckBox* sim = w.CheckBox(MainId::SimCheck);

    name->selectAll();
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_FALSE(backup->isEnabled()) << "empty name";
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_TRUE(backup->isEnabled()) << "one character";

    // The name is valid from here on, so the check boxes alone decide: device off leaves nothing,
    // SIM on is enough, and then SIM off with device on is enough again.
    QTest::mouseClick(device, Qt::LeftButton);
    EXPECT_FALSE(backup->isEnabled()) << "nothing checked";
    QTest::mouseClick(sim, Qt::LeftButton);
    EXPECT_TRUE(backup->isEnabled()) << "SIM only";
    QTest::mouseClick(sim, Qt::LeftButton);
    QTest::mouseClick(device, Qt::LeftButton);
    EXPECT_TRUE(backup->isEnabled()) << "device only";
}

TEST_F(MainWindowTest, EscapeClosesAndEnterDoesNothing) {
    app::CMainDialog& w = *m_window;
    // SetUp has already shown the window without a modal run. Hiding it first means that being
    // visible inside the timer is the work of DoModal.
    w.hide();
    int result = 0;
    bool stillOpenAfterEnter = false;
    // Queued before DoModal, which blocks until the window closes; the keys are sent once its
    // event loop runs. The locals captured by reference are still alive then.
    QTimer::singleShot(0, &w, [&] {
        QTest::keyClick(&w, Qt::Key_Return);
        // Covers the keypad's Enter with the focus in an edit, besides Return on the window
        // itself.
        QTest::keyClick(w.Edit(MainId::NameEdit), Qt::Key_Enter);
        // Noted before Escape is sent, since afterwards the window is closed in either case.
        stillOpenAfterEnter = w.isVisible();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    result = w.DoModal();
    EXPECT_TRUE(stillOpenAfterEnter);
    EXPECT_EQ(result, kelvo::base::IDCANCEL);
    // Releases the closed window, so that TearDown does not reject it a second time.
    m_window.reset();
}

TEST(MainWindowClose, RemovesTheAgentFromTheHandheld) {
    ServedHandheld handheld;
    ASSERT_TRUE(handheld.Serve());
    // The emulated handheld keeps its file system under fs, so the agent can be planted and looked
    // for as an ordinary file.
    const QString agent = handheld.Folder() + QStringLiteral("/fs/Windows/Tolvane.exe");
    {
        // The inner block closes the file, so it is complete on disk before the window runs.
        QFile file(agent);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("agent");
    }
    // The connection is made here because closing the window does not make one, as the connect
    // count in the next test shows.
    ASSERT_TRUE(link::ConnectDevice());
    {
        app::CMainDialog window(testing::RemoteHandheld());
        QTimer::singleShot(0, &window, [&] { window.reject(); });
        EXPECT_EQ(window.DoModal(), kelvo::base::IDCANCEL);
    }
    // Checked after the window is destroyed, so it covers the whole of its closing.
    EXPECT_FALSE(QFileInfo::exists(agent));
}

TEST(MainWindowClose, ClosesWithoutAHandheld) {
    // Declared outside the block, so it outlives the window that uses it and its counters can be
    // read afterwards.
    testing::FakeHandheldLink handheld;
    handheld.answers.present = false;
    {
        app::CMainDialog window(handheld);
        QTimer::singleShot(0, &window, [&] { window.reject(); });
        EXPECT_EQ(window.DoModal(), kelvo::base::IDCANCEL);
        // Checked while the window object still exists: the fonts are released when the modal run
        // ends, not by the destructor.
        EXPECT_FALSE(window.HasFonts()) << "the fonts go with the window";
    }
    // The agent is deleted once, without connecting first.
    EXPECT_EQ(handheld.asked.agentDeletions, 1);
    EXPECT_EQ(handheld.asked.connects, 0);
}

}  // namespace
}  // namespace kelvo::app

// The home variables are set before the dialog tests start, so the profile key that SetUp removes
// is the test's own.
int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
