// The restore list as a user reaches it: what the chosen backup holds under
// the list, its contacts window (read on a thread of its own, sorted,
// searched), the context menu from the mouse, the Menu key and Shift+F10,
// Enter, Delete, Open Containing Folder and files dropped on the window.

#include <kelvo/base/dialog_result.h>
#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/contacts_export/field_map.h>
#include <kelvo/profile/AutomaticBackups.h>
#include <kelvo/profile/BackupCatalogue.h>
#include <kelvo/profile/DataFolder.h>
#include <kelvo/profile/SafetyCopies.h>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "BackupSummary.h"
#include "CContactsWindow.h"
#include "ContactRows.h"
#include "MainDialogFileDialogs.h"
#include "fake_handheld_link.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

namespace ce = contacts_export;
using testing::ShownMainWindow;

// The field map counts its rows from one and the record's texts from zero, hence the minus one.
// The name must be in the map, since the row found is used without a check.
std::size_t Field(const char* name) { return ce::FindRowNamed(name)->index - 1; }

// Left-out arguments store empty texts, the same as a contact that has no mobile number or e-mail
// address.
backupfile::DeviceContactRecord Contact(std::u16string fileAs, std::u16string mobile = {},
                                        std::u16string email = {}) {
    backupfile::DeviceContactRecord record;
    record.texts[Field("FileAs")] = std::move(fileAs);
    record.texts[Field("MobileTelephoneNumber")] = std::move(mobile);
    record.texts[Field("Email1Address")] = std::move(email);
    return record;
}

// `devices` contacts "Contact 000000" ... and `sims` SIM entries.
ce::ContactBook Book(int devices, int sims) {
    // The numbers are padded to six digits so that sorting by name also sorts by number. Device
    // contacts and SIM entries get different phone numbers, which lets a search for one number
    // pick out exactly one of the two groups.
    ce::ContactBook book;
    book.hasDeviceSection = true;
    book.hasSimSection = sims > 0;
    for (int k = 0; k < devices; ++k) {
        const QString name = QStringLiteral("Contact %1").arg(k, 6, 10, QLatin1Char('0'));
        book.device.push_back(Contact(name.toStdU16String(), u"+1 555 0100"));
    }
    for (int k = 0; k < sims; ++k)
        book.sim.push_back({145, 1, QStringLiteral("Sim %1").arg(k).toStdU16String(), u"+4670"});
    return book;
}

// Goes through the program's own backup writer, so the files the window reads have the real
// format. False means that the bytes did not reach the disk.
bool WriteBook(const QString& path, const ce::ContactBook& book) {
    const std::vector<std::uint8_t> bytes = ce::WriteBackupBook(book);
    return testing::WriteAll(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size())));
}

// Each record leaves out what the one before it was named by: File As, then first and last name,
// then the company, then a last name alone. The second record also has two phone numbers, of which
// the mobile one wins over the home one, and only a second e-mail address, which is used because
// the first is empty. SIM entries follow the device contacts.
TEST(ContactRows, EachContactIsNamedAndReachedAsItsCardSays) {
    backupfile::DeviceContactRecord named;
    named.texts[Field("FirstName")] = u"Åsa";
    named.texts[Field("LastName")] = u"Lindqvist";
    named.texts[Field("HomeTelephoneNumber")] = u"+46 8 123";
    named.texts[Field("MobileTelephoneNumber")] = u"+46 70 123";
    named.texts[Field("Email2Address")] = u"asa@example.org";
    backupfile::DeviceContactRecord company;
    company.texts[Field("CompanyName")] = u"Handwell AB";
    backupfile::DeviceContactRecord lastOnly;
    lastOnly.texts[Field("LastName")] = u"Kenji";
    ce::ContactBook book;
    book.device = {Contact(u"Lindqvist, Åsa", {}, u"a@b"), named, company, lastOnly};
    book.sim = {{145, 1, u"Voicemail", u"+4670"}};

    const std::vector<ContactRow> rows = ContactRowsOf(book);
    // Has to stop the test on a mismatch, because the loop below uses the row number as an index
    // into the five wanted rows.
    ASSERT_EQ(rows.size(), 5u);
    struct Want {
        std::u16string name, phone, email;
        bool sim;
    };
    const Want want[] = {{u"Lindqvist, Åsa", u"", u"a@b", false},  // File As first
                         {u"Åsa Lindqvist", u"+46 70 123", u"asa@example.org", false},
                         {u"Handwell AB", u"", u"", false},
                         {u"Kenji", u"", u"", false},
                         {u"Voicemail", u"+4670", u"", true}};
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].name, want[k].name) << k;
        EXPECT_EQ(rows[k].phone, want[k].phone) << k;
        EXPECT_EQ(rows[k].email, want[k].email) << k;
        EXPECT_EQ(rows[k].sim, want[k].sim) << k;
    }
}

// Gives each test an empty catalogue, a folder of its own for backups and a shown window talking
// to a fake handheld. The window holds on to the handheld, so it is declared last and goes first;
// the tests reach the list through the window instead of keeping a pointer, which a restarted
// window would leave dangling.
class RestoreListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the window is made, since a window lists at its start what the profile
        // has recorded, and lines left by an earlier test would upset the counts.
        testing::ClearCatalogueProfile();
        ASSERT_TRUE(m_files.isValid());
        m_shown = std::make_unique<ShownMainWindow>(m_handheld);
    }
    // Also runs when SetUp stopped at the folder check; the pointer is then still null and the
    // reset does nothing.
    void TearDown() override { m_shown.reset(); }

    ShownMainWindow& W() { return *m_shown; }
    QListWidget* List() { return W()->Restore().List(); }
    QString File(const char* name) const { return m_files.filePath(QLatin1String(name)); }
    QString Details() {
        return qobject_cast<QLabel*>(W()->Control(MainId::RestoreDetails))->text();
    }
    // The backup at `name` with those counts, offered to the list.
    QString Offer(const char* name, int devices, int sims) {
        // EXPECT is used because ASSERT cannot return from a function that has a result. Offering
        // also makes the file's line the chosen one, and a file already listed gets no second
        // line; several tests offer a path again just to choose it.
        const QString path = File(name);
        EXPECT_TRUE(WriteBook(path, Book(devices, sims)));
        EXPECT_TRUE(W()->OfferBackupFile(path));
        return path;
    }
    // The context menu the keys open, its texts and where it opened; closed
    // with Escape, which leaves the window open.
    struct OpenedMenu {
        QStringList texts;
        QPoint at;
    };
    // Opening the menu may block in an event loop of its own, so the reading is queued before the
    // keys are sent and runs inside that loop. Escape then ends the menu and lets the keys call
    // return. With no menu open the result stays empty, which the caller's comparison reports.
    OpenedMenu OpenMenuWith(const std::function<void()>& keys) {
        OpenedMenu opened;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            // Disabled entries are left out, so comparing the texts checks at once which entries
            // exist, their order and that they can be used.
            for (QAction* action : menu->actions())
                if (action->isEnabled()) opened.texts << action->text();
            opened.at = menu->pos();
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        keys();
        // Covers keys that return without running an event loop. The queued call refers to the
        // local result, so it has to run before this function returns.
        QCoreApplication::processEvents();
        return opened;
    }

    QTemporaryDir m_files;
    testing::FakeHandheldLink m_handheld;
    std::unique_ptr<ShownMainWindow> m_shown;
};

// Two backups are needed to show that the details follow the chosen line and not merely the file
// added last.
TEST_F(RestoreListTest, TheChosenBackupsDateSizeAndCountsStandUnderTheList) {
    const QString older = Offer("Older.cvs", 3, 1);
    const QString newer = Offer("Newer.cvs", 120, 30);
    ASSERT_EQ(List()->count(), 2);
    // The newer file is chosen already, so the loop goes back to the older one first. It ends on
    // the newer one, whose counts the check after the loop relies on.
    for (const QString& path : {older, newer}) {
        ASSERT_TRUE(W()->OfferBackupFile(path));
        const BackupSummary summary = ReadBackupSummary(path);
        EXPECT_TRUE(summary.readable);
        EXPECT_EQ(summary.size, QFileInfo(path).size());
        EXPECT_EQ(Details(), SummaryText(summary, resources::TextLocale()));
    }
    // The loop compares the label with the same function that words a summary; this literal text
    // pins the wording and the counts themselves.
    EXPECT_TRUE(Details().contains(QStringLiteral("120 contacts on the device, 30 SIM entries")))
        << Details().toStdString();
    EXPECT_TRUE(W()->Control(MainId::ShowContacts)->isEnabled());

    // A file that is no backup, as Add... lists it unchecked, says so.
    const QString broken = File("Broken.cvs");
    ASSERT_TRUE(testing::WriteAll(broken, QByteArray("12")));
    {
        // Answers the file dialog in the test's place, and only within this block, so the click on
        // Add returns with the broken file instead of waiting for a user.
        const ScopedFileDialogAnswerer answerer([&](const FileDialogRequest&, QFileDialog&) {
            return FileDialogResult(QStringList{broken});
        });
        W().Click(MainId::Add);
    }
    ASSERT_TRUE(List()->currentItem() != nullptr);
    EXPECT_EQ(List()->currentItem()->toolTip(), QDir::toNativeSeparators(broken));
    EXPECT_EQ(Details(), resources::LoadText(resources::kTextInvalidFileLine));
}

// Twelve lines with names too wide for the list. The digit in the seconds repeats after ten, so
// the number at the end of each name is what keeps the paths apart.
TEST_F(RestoreListTest, ALongNameIsShortenedInTheMiddleWithTheWholePathAsTooltip) {
    for (int k = 0; k < 12; ++k)
        Offer(("Vor der Wiederherstellung 2027-01-04 07-06-4" + std::to_string(k % 10) +
               " mit einem Namen, der nicht passt " + std::to_string(k) + ".cvs")
                  .c_str(),
              1, 0);
    // The list's geometry counts only once its page is shown, so the switch comes before anything
    // is measured.
    W()->SwitchPage(PageRestore);
    ASSERT_EQ(List()->count(), 12);
    EXPECT_FALSE(List()->horizontalScrollBar()->isVisible());
    for (int k = 0; k < List()->count(); ++k) {
        EXPECT_LE(List()->visualItemRect(List()->item(k)).right(), List()->viewport()->width())
            << k;
        // The item keeps its full name without the extension; only the drawing is shortened, so
        // the text plus ".cvs" must still match the end of the tooltip's path.
        EXPECT_TRUE(List()->item(k)->toolTip().endsWith(List()->item(k)->text() + ".cvs"))
            << List()->item(k)->toolTip().toStdString();
    }
    EXPECT_EQ(List()->textElideMode(), Qt::ElideMiddle);
}

TEST_F(RestoreListTest, ContactsWindowReadsAHundredThousandContactsWithoutStoppingTheWindow) {
    const QString path = Offer("Large.cvs", 100'000, 250);
    List()->setFocus();
    // Enter on the chosen line opens it; the window is up before the file is read.
    QTest::keyClick(List(), Qt::Key_Return);
    CContactsWindow* contacts = W()->Restore().ContactsWindow();
    ASSERT_NE(contacts, nullptr);
    EXPECT_EQ(contacts->Path(), path);
    // Checked right after the key, before the wait below gives the reader time to finish; a read
    // done within the key press would show here.
    EXPECT_FALSE(contacts->IsRead());
    EXPECT_TRUE(W()->isVisible()) << "Enter did not close the window";
    // The timer can tick only while the window's event loop turns. If the file were read on the
    // window's own thread, the loop would stand still until the end and the count would stay at
    // zero.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(1);
    ASSERT_TRUE(testing::WaitUntil([&] { return contacts->IsRead(); }, 60000));
    EXPECT_GT(ticks, 0) << "the event loop stood still while the file was read";

    QTableView* table = contacts->Table();
    // 100,000 device contacts and 250 SIM entries share one table. The count must hold before the
    // sorting and searching below mean anything.
    ASSERT_EQ(table->model()->rowCount(), 100'250);
    // With no search text, the number shown and the total are the same, both written in the
    // program's locale.
    EXPECT_EQ(contacts->Status()->text(), resources::LoadText(resources::kTextContactsShown)
                                              .arg(resources::TextLocale().toString(100'250),
                                                   resources::TextLocale().toString(100'250)));
    // Sorted by name; a click on the header turns the order round.
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("Contact 000000"));
    table->sortByColumn(0, Qt::DescendingOrder);
    // Names sort as text, not by number: "Sim" comes after "Contact", and "Sim 99" after "Sim 249"
    // because 9 is greater than 2.
    EXPECT_EQ(table->model()->index(0, 0).data().toString(), QStringLiteral("Sim 99"));
    EXPECT_EQ(table->model()->index(0, 3).data().toString(),
              resources::LoadText(resources::kTextContactsWhereSim));
    // The search keeps the lines holding its text, in any column.
    QTest::keyClicks(contacts->SearchField(), QStringLiteral("contact 09999"));
    // The ten are Contact 099990 to 099999. The search is typed in lower case while the names have
    // a capital, so this also covers matching without regard to case.
    EXPECT_EQ(table->model()->rowCount(), 10);
    contacts->SearchField()->setText(QStringLiteral("+4670"));
    // Setting the text replaces the earlier search. Only the SIM entries have this number, and the
    // plus sign has to be taken literally for them to match.
    EXPECT_EQ(table->model()->rowCount(), 250);
    // Read-only.
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(table->model()->flags(table->model()->index(0, 0)) & Qt::ItemIsEditable);
    contacts->close();
    // The restore page must let go of its pointer once the window is closed; the wait allows for
    // that happening only after further turns of the event loop.
    EXPECT_TRUE(testing::WaitUntil([&] { return W()->Restore().ContactsWindow() == nullptr; }));
}

// The contacts window's Restore acts on the file it shows, whichever line
// the list has chosen meanwhile: the restore question names that file.
TEST_F(RestoreListTest, TheContactsWindowsRestoreActsOnTheFileItShows) {
    const QString shown = Offer("Shown.cvs", 5, 0);
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Return);
    CContactsWindow* contacts = W()->Restore().ContactsWindow();
    ASSERT_NE(contacts, nullptr);
    // The question quotes the number of contacts in the file, so the reading is finished before
    // the button is pressed.
    ASSERT_TRUE(testing::WaitUntil([&] { return contacts->IsRead(); }));
    EXPECT_EQ(contacts->Table()->model()->rowCount(), 5);
    Offer("Other.cvs", 7, 0);  // now the chosen line
    // Answers the question with Cancel, so the test sees what was asked without a restore
    // following.
    MessageBoxRecorder boxes({base::IDCANCEL});
    QTest::mouseClick(contacts->RestoreButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, resources::LoadText(resources::kTextRestoreConfirmCaption));
    // The 7 contacts and 3 SIM entries are the fake handheld's; that Other.cvs also holds 7 is a
    // coincidence. The 5 contacts and the name Shown are what tell the two files apart.
    EXPECT_EQ(boxes.Shown()[0].lines[0],
              QStringLiteral("The handheld holds 7 contacts and 3 SIM entries. Replace them with "
                             "the 5 contacts and 0 SIM entries of Shown?"));
    // The list has moved back to the file the contacts window shows. The current row also indexes
    // the catalogue, as both keep the same order, and comparing as QFileInfo ignores differences
    // in how the path is written.
    EXPECT_EQ(
        QFileInfo(W()->Restore().Catalogue()[static_cast<std::size_t>(List()->currentRow())].path),
        QFileInfo(shown));
    // Only the safety copy the question was asked with was taken.
    ASSERT_EQ(m_handheld.JobsRun().size(), 1u);
    EXPECT_TRUE(m_handheld.JobsRun()[0].copyOnly) << "Cancel restored nothing";
}

// Both ways must open the same full menu at the chosen line, wherever the mouse or the event's own
// position may be.
TEST_F(RestoreListTest, TheContextMenuOpensFromTheMenuKeyAndShiftF10AtTheChosenLine) {
    Offer("First.cvs", 1, 0);
    Offer("Second.cvs", 2, 0);
    List()->setFocus();
    const QStringList all{resources::LoadText(resources::kTextShowContacts),
                          resources::LoadText(resources::kTextExportMenu),
                          resources::LoadText(resources::kTextRemoveFromList),
                          resources::LoadText(resources::kTextOpenContainingFolder),
                          resources::LoadText(resources::kTextSendToAddressBook),
                          resources::LoadText(resources::kTextAddFromAddressBook)};
    const QRect line = List()->visualItemRect(List()->currentItem());
    // Turned into screen coordinates, because a menu's position is given in those.
    const QPoint lineOnScreen = List()->viewport()->mapToGlobal(line.bottomLeft());
    struct Way {
        const char* name;
        std::function<void()> keys;
    };
    // The Menu key reaches the list with the focus as a keyboard's context
    // menu event, somewhere on it.
    const auto menuKey = [&] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(3, 3),
                                List()->mapToGlobal(QPoint(3, 3)), Qt::NoModifier);
        // Sent straight to the list and handled before the call returns, so the menu opens within
        // the keys callback as it does for a real key press.
        QApplication::sendEvent(List(), &event);
    };
    for (const Way& way :
         {Way{"Menu", menuKey},
          Way{"Shift+F10", [&] { QTest::keyClick(List(), Qt::Key_F10, Qt::ShiftModifier); }}}) {
        // The first menu took the focus away, so window and list get it back before each way.
        // Activation may come later than the call, hence the wait: without the focus a key would
        // say nothing about the list.
        W()->activateWindow();
        List()->setFocus();
        ASSERT_TRUE(testing::WaitUntil([&] { return List()->hasFocus(); })) << way.name;
        const OpenedMenu opened = OpenMenuWith(way.keys);
        EXPECT_EQ(opened.texts, all) << way.name;
        // A tolerance of one line height lets the menu open at either edge of the chosen line.
        EXPECT_LE(std::abs(opened.at.y() - lineOnScreen.y()), line.height()) << way.name;
        EXPECT_TRUE(W()->isVisible()) << way.name << ": Escape closed only the menu";
    }
}

TEST_F(RestoreListTest, DeleteTakesTheLineOffTheListAndLeavesTheFile) {
    const QString first = Offer("First.cvs", 1, 0);
    const QString second = Offer("Second.cvs", 2, 0);
    // The second file was chosen last, so the first is offered again to choose it; otherwise
    // Delete would take the wrong line.
    ASSERT_TRUE(W()->OfferBackupFile(first));
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Delete);
    ASSERT_EQ(List()->count(), 1);
    ASSERT_EQ(W()->Restore().Catalogue().size(), 1u);
    EXPECT_EQ(W()->Restore().Catalogue().front().path, second);
    EXPECT_TRUE(QFileInfo::exists(first)) << "the file stays on disk";
    // Read through separate settings while the window is still open, so the removal has to be
    // stored at once and not when the window closes.
    QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/Count")).toInt(), 1);
    // The other line is chosen, and what it holds is shown.
    EXPECT_EQ(Details(), SummaryText(ReadBackupSummary(second), resources::TextLocale()));
}

// A backup `kelvo backup` writes while the window is open joins the list
// when the window is next active; the line the user chose stays chosen.
TEST_F(RestoreListTest, ABackupKelvoCataloguedMeanwhileJoinsTheList) {
    const QString chosen = Offer("Chosen.cvs", 1, 0);
    const QString made = File("FromKelvo.cvs");
    ASSERT_TRUE(WriteBook(made, Book(2, 0)));
    {
        // The settings live only in this block, so they are written out before the window looks at
        // the profile again.
        QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
        ASSERT_TRUE(profile::CatalogueFile(profile, made));
    }
    // Writing to the profile alone changes nothing on the screen; the line appears only with the
    // activation below.
    ASSERT_EQ(List()->count(), 1);
    // Sent by hand further down, because a window that is active already gets no such event from
    // activateWindow. It goes out only once the window is active, as it would for a user coming
    // back.
    QEvent activation(QEvent::ActivationChange);
    W()->activateWindow();
    ASSERT_TRUE(testing::WaitUntil([&] { return W()->isActiveWindow(); }));
    QApplication::sendEvent(&*W(), &activation);
    ASSERT_EQ(List()->count(), 2);
    // Compared by path, not by row number, since the line that joins may move the chosen one.
    EXPECT_EQ(W()->Restore().Catalogue()[static_cast<std::size_t>(List()->currentRow())].path,
              chosen);
}

// A safety copy or an automatic backup the user took off the list stays off
// at every start, though its records (which rotate it out in time) stay;
// adding it again by Add..., by a drop or by writing it anew brings it back.
enum class Made { SafetyCopy, AutomaticBackup };
// How a removed file returns: through the file dialog, dropped on the window, or written again and
// catalogued from outside it.
enum class Back { Add, Drop, WrittenAgain };
struct RemovedCase {
    const char* name;
    Made made;
    Back back;
};
void PrintTo(const RemovedCase& c, std::ostream* os) { *os << c.name; }

// The fixture brings GoogleTest's Test base already, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class RemovedLine : public RestoreListTest, public ::testing::WithParamInterface<RemovedCase> {
protected:
    void Restart() {
        // The old window must be gone before the next is made. Assigning alone would build the new
        // one first, and two windows would share the profile for a moment.
        m_shown.reset();
        m_shown = std::make_unique<ShownMainWindow>(m_handheld);
        W()->SwitchPage(PageRestore);
    }
    bool Listed(const QString& path) {
        // Compares files, not texts, so a path stored with other separators still counts as
        // listed.
        for (const CatalogueEntry& entry : W()->Restore().Catalogue())
            if (QFileInfo(entry.path) == QFileInfo(path)) return true;
        return false;
    }
    // A file of the kind, made `minutesAgo` as the program makes and records it.
    QString Make(Made made, int minutesAgo) {
        QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
        // One moment serves for both the file's name and its write time, as for a copy really made
        // then: 10 minutes ago is -60 * 10 = -600 seconds from now.
        const QDateTime when = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
        const QString prefix = made == Made::SafetyCopy
                                   ? resources::LoadText(resources::kTextSafetyCopyPrefix)
                                   : resources::LoadText(resources::kTextAutomaticBackupName);
        const QString path = profile::NewSafetyCopyPath(profile::PrepareDataFolder(), prefix, when);
        EXPECT_TRUE(WriteBook(path, Book(2, 0)));
        // Comes after the writing, which would set the time to now again, and before the file is
        // recorded.
        EXPECT_TRUE(SetWriteTime(path, when));
        if (made == Made::SafetyCopy)
            profile::KeepSafetyCopy(profile, path);
        else
            profile::KeepAutomaticBackup(profile, path);
        return path;
    }
    static bool SetWriteTime(const QString& path, const QDateTime& when) {
        // The file has to be open for its time to be set. ReadWrite keeps what it holds, where
        // WriteOnly would empty it.
        QFile file(path);
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(when, QFileDevice::FileModificationTime);
    }
    static QStringList Recorded(Made made) {
        QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
        // The two kinds are recorded apart, so a test must read the list that Make wrote to.
        return made == Made::SafetyCopy
                   ? profile::RecordedSafetyCopies(profile)
                   : profile::RecordedMadeFiles(profile, profile::kAutomaticBackupSection);
    }
};

// Walks one file through being made, listed at a start, removed, and kept off over two further
// starts before it is brought back. Each restart builds a new window from the profile, so what the
// old one only held in memory cannot help.
TEST_P(RemovedLine, StaysOffAtTheNextStartUntilAddedAgain) {
    const RemovedCase& c = GetParam();
    const QString removed = Make(c.made, 10);
    // The file was recorded behind the open window's back; a new start is what puts it on the
    // list.
    Restart();
    ASSERT_TRUE(Listed(removed));
    for (int k = 0; k < List()->count(); ++k)
        if (List()->item(k)->toolTip() == removed) List()->setCurrentRow(k);
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_Delete);
    ASSERT_FALSE(Listed(removed));

    // Another of its kind is made meanwhile, as kelvo makes them.
    const QString next = Make(c.made, 5);
    // This start finds both files in the records and must list only the newer one, so leaving out
    // a removed file may not hide others of its kind.
    Restart();
    EXPECT_FALSE(Listed(removed)) << "its record did not bring it back";
    EXPECT_TRUE(Listed(next));
    EXPECT_TRUE(QFileInfo::exists(removed)) << "the file stays on disk";
    EXPECT_EQ(Recorded(c.made), (QStringList{removed, next}))
        << "the records that rotate it out still hold it";
    // A second start shows that the removal is remembered for good and not used up by the first.
    Restart();
    EXPECT_FALSE(Listed(removed));

    switch (c.back) {
        case Back::Add: {
            const ScopedFileDialogAnswerer answerer([&](const FileDialogRequest&, QFileDialog&) {
                return FileDialogResult(QStringList{removed});
            });
            W().Click(MainId::Add);
            break;
        }
        case Back::Drop: {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(removed)});
            const QPoint at = W()->rect().center();
            // The drag enters before it drops, as it would from the desktop. Both events point to
            // the same data, which therefore has to outlive them.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&*W(), &enter);
            QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&*W(), &drop);
            break;
        }
        case Back::WrittenAgain: {
            // A backup written anew at its path, as `kelvo backup` writes one.
            ASSERT_TRUE(WriteBook(removed, Book(3, 0)));
            ASSERT_TRUE(SetWriteTime(removed, QDateTime::currentDateTime()));
            QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
            ASSERT_TRUE(profile::CatalogueFile(profile, removed));
            break;
        }
    }
    // Add and a drop act on the open window, perhaps a little after the call, so the line is
    // waited for. Cataloguing from outside reaches only the profile, and the restart below is what
    // shows it.
    if (c.back != Back::WrittenAgain) {
        EXPECT_TRUE(testing::WaitUntil([&] { return Listed(removed); }));
    }
    // The return has to be stored too: a line brought back only in the open window would be gone
    // after this start.
    Restart();
    EXPECT_TRUE(Listed(removed));
    EXPECT_TRUE(Listed(next));
}

// Four of the six pairings, with each kind of file and each way back used at least once. The names
// become part of the test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RemovedLine,
    ::testing::Values(RemovedCase{"SafetyCopyAdded", Made::SafetyCopy, Back::Add},
                      RemovedCase{"SafetyCopyDropped", Made::SafetyCopy, Back::Drop},
                      RemovedCase{"AutomaticBackupAdded", Made::AutomaticBackup, Back::Add},
                      RemovedCase{"AutomaticBackupWrittenAgain", Made::AutomaticBackup,
                                  Back::WrittenAgain}),
    [](const ::testing::TestParamInfo<RemovedCase>& param) { return param.param.name; });

// Receives what QDesktopServices hands the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by its name through Qt's meta-object system, so it must stay a slot taking one QUrl.
    // Renaming it without the string given to setUrlHandler still compiles but no longer delivers
    // anything.
    void Open(const QUrl& url) { opened << url; }
};

TEST_F(RestoreListTest, OpenContainingFolderHandsTheFolderToTheDesktop) {
    const QString path = Offer("Here.cvs", 1, 0);
    UrlCatcher catcher;
    // Takes over all file addresses, so no folder window opens on the machine running the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    // The entry is triggered from the list's own actions, without opening the menu. Exactly one
    // address is expected afterwards, so a missing entry fails as well as a doubled one.
    for (QAction* action : List()->actions()) {
        if (action->text() == resources::LoadText(resources::kTextOpenContainingFolder))
            action->trigger();
    }
    // The handler must be removed before the catcher goes out of scope, or later file addresses
    // would be sent to an object that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.front(), QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

TEST_F(RestoreListTest, FilesDroppedOnTheWindowAreAddedAsAddAddsThem) {
    // Starts on another page, so that ending on the restore page can only be the drop's doing.
    W()->SwitchPage(PageBackup);
    const QString backup = File("Dropped.cvs");
    ASSERT_TRUE(WriteBook(backup, Book(4, 0)));
    // A vCard is no backup itself; it is listed below as Friend.cvs, the backup made from it.
    const QString card = File("Friend.vcf");
    ASSERT_TRUE(testing::WriteAll(
        card, "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Kenji\r\nTEL:+81 3 1234\r\nEND:VCARD\r\n"));
    const QString other = File("notes.txt");
    ASSERT_TRUE(testing::WriteAll(other, "not a contact"));

    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(backup), QUrl::fromLocalFile(card), QUrl::fromLocalFile(other)});
    const QPoint at = W()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&*W(), &enter);
    // One file that can be taken is enough to accept the whole drag, even with the text file among
    // them.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // In place before the drop, so a message box about one of the files would not leave the test
    // waiting for an answer.
    MessageBoxRecorder boxes;
    QApplication::sendEvent(&*W(), &drop);
    // The files may be added after the drop event has returned, hence the wait. Two lines from
    // three files means the text file was passed over.
    ASSERT_TRUE(testing::WaitUntil([&] { return List()->count() == 2; }));
    EXPECT_EQ(W()->CurrentPage(), PageRestore);
    QStringList listed;
    for (const CatalogueEntry& entry : W()->Restore().Catalogue())
        listed << QFileInfo(entry.path).fileName();
    // Sorted because the order of the catalogue is not what this test is about.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Dropped.cvs"), QStringLiteral("Friend.cvs")}));

    // Nothing a drop would not take is taken.
    QMimeData text;
    text.setUrls({QUrl::fromLocalFile(other)});
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so that an accepted event could only come from the window's own handling.
    refused.ignore();
    QApplication::sendEvent(&*W(), &refused);
    EXPECT_FALSE(refused.isAccepted());
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }

#include "mainwindow_list_test.moc"
