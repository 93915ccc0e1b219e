// The restore list's address-book server through a fake one: the dialog
// finds the books off the window's thread and offers only those of the
// login given, Send pushes the chosen backup and reports kelvo's summary,
// Add pulls a book into a new backup file that joins the list.
#include <gtest/gtest.h>
#include <kelvo/base/dialog_result.h>
#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/contacts_export/field_map.h>
#include <kelvo/outcome/dav_text.h>
#include <kelvo/resources/Texts.h>

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "AddressBookReport.h"
#include "CAddressBookDialog.h"
#include "CProgressDialog.h"
#include "PasswordStore.h"
#include "RestorePage.h"
#include "fake_handheld_link.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

namespace ce = contacts_export;

// Builds a book in memory with the given numbers of phone contacts and SIM entries. The SIM
// section is marked present only when there are SIM entries, while the device section is marked
// even for zero contacts.
ce::ContactBook Book(int devices, int sims) {
    ce::ContactBook book;
    book.hasDeviceSection = true;
    book.hasSimSection = sims > 0;
    for (int k = 0; k < devices; ++k) {
        backupfile::DeviceContactRecord contact;
        // A row's index counts from one and the texts array from zero, hence the - 1. The contacts
        // are named "Contact 0", "Contact 1" and so on, so no two in a book share a name.
        contact.texts[ce::FindRowNamed("FileAs")->index - 1] =
            QStringLiteral("Contact %1").arg(k).toStdU16String();
        book.device.push_back(contact);
    }
    for (int k = 0; k < sims; ++k) book.sim.push_back({145, 1, u"Sim", u"+4670"});
    return book;
}

// The parse result is dereferenced unchecked, so the url must be one that ParseUrl accepts; the
// callers here pass only literals.
carddav::BookInfo Info(const char* url, const char* name) {
    carddav::BookInfo book;
    book.url = *carddav::ParseUrl(url);
    book.displayName = name;
    return book;
}

// Books for the password "secret" only; a push adds every contact but
// leaves the first alone; a pull writes three contacts and a SIM entry.
class FakeServer final : public IAddressBookServer {
public:
    // Fails before touching `books` when the password is wrong, so the caller's list stays as it
    // was passed in.
    std::optional<carddav::DavError> FindBooks(const ServerLogin& login,
                                               std::vector<carddav::BookInfo>& books) override {
        // Recorded before the password check, so a refused login also shows which thread did the
        // looking.
        finderThread = std::this_thread::get_id();
        if (login.password != "secret")
            return carddav::DavError{carddav::DavProblem::Unauthorized, login.url, "401"};
        books = {Info("http://127.0.0.1:5232/ada/work/", "Work"),
                 Info("http://127.0.0.1:5232/ada/friends/", "Friends")};
        return std::nullopt;
    }
    // Plays both halves of a send. The first push, with removeGone false, reports two cards kept,
    // which leads the page to ask about them; the second, with removeGone true, reports those two
    // removed and every contact unchanged.
    carddav::PushSummary Push(const ServerLogin& login, const carddav::BookInfo& book,
                              const ce::ContactBook& contacts, bool removeGone,
                              const CardProgressFunction& progress,
                              const std::atomic<bool>&) override {
        const std::lock_guard lock(mutex);
        pushedTo = book.url.Text();
        pushedUser = login.user;
        // Counts the phone contacts only; SIM entries in the book do not show in this record.
        pushedContacts = contacts.device.size();
        progress(1, 1);
        carddav::PushSummary summary;
        ++pushes;
        if (removeGone) {
            removed = true;
            summary.removed = 2;
            summary.unchanged = contacts.device.size();
            return summary;
        }
        // The book needs at least one phone contact, as the count is unsigned and would wrap at
        // zero. Four contacts give 3 added, and the remaining one is the card left alone below.
        summary.added = contacts.device.size() - 1;
        summary.kept = 2;
        summary.leftAlone = {
            {carddav::LeftAloneReason::ChangedOnServer, book.url.path + "1.vcf", "Ada"}};
        return summary;
    }
    // Either waits to be stopped or writes a real backup file, as pullUntilStopped says. The
    // waiting branch returns before anything is recorded, so pulledInto stays empty after a
    // cancelled pull.
    PullResult Pull(const ServerLogin& login, const carddav::BookInfo& book,
                    const std::string& targetFile, const CardProgressFunction&,
                    const std::atomic<bool>& stop) override {
        if (pullUntilStopped) {
            // A book too big to end before the user cancels.
            pulling = true;
            PullResult result;
            // Polls in steps of 5 ms and gives up after 10000 ms of counted sleep, so a cancel
            // that never arrives ends as a failed check and not as a hang.
            for (int waited = 0; !stop.load() && waited < 10000; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            result.stopped = stop.load();
            stopSeen = result.stopped;
            return result;
        }
        const std::lock_guard lock(mutex);
        pulledFrom = book.url.Text();
        pulledInto = targetFile;
        pulledWithCa = login.caFile;
        // A genuine backup of three contacts and one SIM entry, because the page has to be able to
        // take the file into its list. The counts in the result below match it: 3 + 1 = 4 cards.
        const auto bytes = ce::WriteBackupBook(Book(3, 1));
        testing::WriteAll(QString::fromStdString(targetFile),
                          QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<qsizetype>(bytes.size())));
        PullResult result;
        result.contacts = 3;
        result.simEntries = 1;
        result.cards = 4;
        return result;
    }

    // Held by Push, and by Pull when it writes a file, while they fill in the records below. The
    // tests read those records after the action's trigger() has returned.
    std::mutex mutex;
    std::thread::id finderThread;
    std::string pushedTo, pushedUser, pulledFrom, pulledInto, pulledWithCa;
    std::size_t pushedContacts = 0;
    int pushes = 0;
    bool removed = false;
    // To be set before the pull starts, since Pull looks at it once, on entry.
    bool pullUntilStopped = false;
    // This and stopSeen are atomic because the window's thread polls them while Pull is still
    // running on another.
    std::atomic<bool> pulling{false};
    std::atomic<bool> stopSeen{false};
};

// Keeps passwords in a map that outlives the dialogs, so one dialog can be shown to find what an
// earlier one stored.
class MemoryStore final : public IPasswordStore {
public:
    void Read(const QString& key, QObject* context,
              std::function<void(const QString&)> done) override {
        // Answers from the event loop and not inside the call, so a dialog must cope with a
        // password that arrives later. With `context` as the timer's receiver, the callback is
        // dropped if that object is destroyed first. An unknown key gives an empty string.
        QTimer::singleShot(0, context, [this, key, done] { done(kept.value(key)); });
    }
    void Write(const QString& key, const QString& password) override { kept[key] = password; }
    void Forget(const QString& key) override { kept.remove(key); }
    QMap<QString, QString> kept;
};

// Fills the dialog, looks for the books and chooses `book`, then `answer`s.
void Answer(CAddressBookDialog& dialog, const QString& password, int book, bool remember) {
    // The login goes in before the search, because changing it afterwards would make the dialog
    // ask for a new search.
    dialog.ServerField()->setText(QStringLiteral("http://127.0.0.1:5232/"));
    dialog.UserField()->setText(QStringLiteral("ada"));
    dialog.PasswordField()->setText(password);
    dialog.RememberBox()->setChecked(remember);
    int found = 0;
    QObject::connect(&dialog, &CAddressBookDialog::BooksFound, [&] { ++found; });
    QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
    // The search runs on another thread, so its end is seen only while events are processed. A
    // failed ASSERT leaves this function alone, not the test that called it.
    ASSERT_TRUE(testing::WaitUntil([&] { return found == 1; }));
    // After a refused login the list is empty, and choosing a row then selects nothing.
    dialog.BookList()->setCurrentRow(book);
}

TEST(AddressBookDialog, FindsTheBooksOffTheWindowThreadAndOffersOnlyThoseOfTheLoginGiven) {
    auto server = std::make_shared<FakeServer>();
    MemoryStore store;
    {
        CAddressBookDialog dialog(CAddressBookDialog::Purpose::Send, server, &store);
        dialog.show();
        for (QWidget* control : std::initializer_list<QWidget*>{
                 dialog.ServerField(), dialog.UserField(), dialog.PasswordField(),
                 dialog.RememberBox(), dialog.FindButton(), dialog.BookList(), dialog.OkButton()})
            EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();

        // Remember is ticked along with the wrong password, so the check of the store further down
        // also shows that the refused password is not what was kept.
        Answer(dialog, QStringLiteral("wrong"), 0, true);
        EXPECT_EQ(dialog.BookList()->count(), 0);
        EXPECT_EQ(dialog.Status()->text(),
                  outcome::DavErrorLine(
                      {carddav::DavProblem::Unauthorized, "http://127.0.0.1:5232/", "401"}));
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        EXPECT_NE(server->finderThread, std::this_thread::get_id());

        dialog.PasswordField()->setText(QStringLiteral("secret"));
        int found = 0;
        QObject::connect(&dialog, &CAddressBookDialog::BooksFound, [&] { ++found; });
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        ASSERT_TRUE(testing::WaitUntil([&] { return found == 1; }));
        ASSERT_EQ(dialog.BookList()->count(), 2);
        EXPECT_EQ(dialog.BookList()->item(1)->text(), QStringLiteral("Friends"));
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        // Another user than the one the books were found for: look again first.
        dialog.UserField()->setText(QStringLiteral("bob"));
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        // Going back to the first user makes the books valid again without another search: the
        // click on OK is accepted, which a disabled button would not allow.
        dialog.UserField()->setText(QStringLiteral("ada"));
        dialog.BookList()->setCurrentRow(1);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_NE(dialog.ChosenBook(), nullptr);
        EXPECT_EQ(dialog.ChosenBook()->displayName, "Friends");
    }
    // Passwords are kept per server and user, so the key is built from the same two texts that
    // were typed into the dialog.
    const QString key =
        PasswordKey(QStringLiteral("http://127.0.0.1:5232/"), QStringLiteral("ada"));
    EXPECT_EQ(store.kept.value(key), QStringLiteral("secret"));

    // Next time the password comes from the store; untick Remember and it goes.
    CAddressBookDialog again(CAddressBookDialog::Purpose::Add, server, &store);
    again.SetStart(QStringLiteral("http://127.0.0.1:5232/"), QStringLiteral("ada"));
    // The store answers on a later turn of the event loop, so the field is still empty right after
    // SetStart.
    ASSERT_TRUE(testing::WaitUntil([&] { return !again.PasswordField()->text().isEmpty(); }));
    EXPECT_EQ(again.PasswordField()->text(), QStringLiteral("secret"));
    EXPECT_TRUE(again.RememberBox()->isChecked());
    Answer(again, QStringLiteral("secret"), 0, false);
    again.accept();
    // Accepting with Remember unticked removes the password stored earlier; it does not merely
    // skip storing it again.
    EXPECT_FALSE(store.kept.contains(key));
}

TEST(AddressBookReport, SaysWhatKelvoSaysAndWarnsWhenACardWasNotTaken) {
    carddav::PushSummary clean;
    clean.added = 2;
    const ReportLines done = PushReport(clean);
    EXPECT_EQ(done.lines[0], outcome::PushSummaryLine(clean));
    EXPECT_TRUE(done.lines[1].isEmpty());
    EXPECT_FALSE(done.warning);

    carddav::PushSummary broken;
    // Two more refused cards than the report lists, so that the list has to be cut short.
    for (int k = 0; k < kReportedCards + 2; ++k)
        broken.refused.push_back({"", "/b/" + std::to_string(k) + ".vcf", "415"});
    broken.error = carddav::DavError{carddav::DavProblem::Unreachable, "http://h/", ""};
    const ReportLines report = PushReport(broken);
    EXPECT_TRUE(report.warning);
    // Each listed card ends with a line break and "..." follows the last, so the number of breaks
    // equals the number of cards listed.
    EXPECT_EQ(report.lines[1].count(QLatin1Char('\n')), kReportedCards);
    EXPECT_TRUE(report.lines[1].endsWith(QStringLiteral("\n...")));
    EXPECT_TRUE(report.lines[2].startsWith(outcome::DavErrorLine(*broken.error)));

    PullResult pulled;
    pulled.contacts = 3;
    pulled.cards = 4;
    pulled.leftOut = 1;
    EXPECT_EQ(PullReport(pulled).lines[0], outcome::PullSummaryLine(3, 0, 4, 1));
    EXPECT_TRUE(PullReport(pulled).warning);
    // With nothing left out any more, the warning below can come only from the write failure,
    // whose text also takes the place of the summary line.
    pulled.leftOut = 0;
    pulled.writeFailure = "/data/x.cvs: cannot be written: No space left on device";
    EXPECT_EQ(PullReport(pulled).lines[0], QString::fromStdString(pulled.writeFailure));
    EXPECT_TRUE(PullReport(pulled).warning);
}

class AddressBookPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ClearCatalogueProfile();
        ASSERT_TRUE(m_files.isValid());
        m_shown = std::make_unique<testing::ShownMainWindow>(m_handheld);
        W()->Restore().SetAddressBookServer(m_server, nullptr);
        // The action's trigger() does not return until the dialog has been answered, so the answer
        // is given from here. The zero timer lets the dialog finish showing first, and Answer can
        // then wait for the search inside the dialog's own event loop. Row 1 is "Friends".
        QObject::connect(&W()->Restore(), &RestorePage::AddressBookDialogShown,
                         [](CAddressBookDialog* dialog) {
                             QTimer::singleShot(0, dialog, [dialog] {
                                 Answer(*dialog, QStringLiteral("secret"), 1, false);
                                 QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
                             });
                         });
    }
    // The window goes first, while the fake handheld it was built on and the temporary folder
    // still exist.
    void TearDown() override { m_shown.reset(); }
    testing::ShownMainWindow& W() { return *m_shown; }
    QListWidget* List() { return W()->Restore().List(); }
    // Finds an action of the list by its displayed text, and gives null when there is none.
    QAction* Action(resources::TextId text) {
        for (QAction* action : List()->actions())
            if (action->text() == resources::LoadText(text)) return action;
        return nullptr;
    }

    testing::FakeHandheldLink m_handheld;
    QTemporaryDir m_files;
    std::shared_ptr<FakeServer> m_server = std::make_shared<FakeServer>();
    std::unique_ptr<testing::ShownMainWindow> m_shown;
};

TEST_F(AddressBookPageTest, SendPushesTheChosenBackupAndReportsKelvosSummary) {
    const QString path = m_files.filePath(QStringLiteral("First.cvs"));
    const auto bytes = ce::WriteBackupBook(Book(4, 0));
    ASSERT_TRUE(testing::WriteAll(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<qsizetype>(bytes.size()))));
    QAction* send = Action(resources::kTextSendToAddressBook);
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isEnabled()) << "nothing chosen";
    ASSERT_TRUE(W()->OfferBackupFile(path));
    ASSERT_TRUE(send->isEnabled());

    // The recorder answers the question box with Cancel, so no second push follows and the count
    // stays at 1.
    MessageBoxRecorder boxes({base::IDCANCEL});  // keep the cards of contacts gone
    send->trigger();
    EXPECT_EQ(m_server->pushes, 1);
    EXPECT_FALSE(m_server->removed);
    EXPECT_EQ(m_server->pushedTo, "http://127.0.0.1:5232/ada/friends/");
    EXPECT_EQ(m_server->pushedUser, "ada");
    EXPECT_EQ(m_server->pushedContacts, 4u);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(boxes.Shown()[0].cancelFocused) << "Keep is the keyboard's first answer";
    EXPECT_EQ(boxes.Shown()[0].lines[0].simplified(),
              resources::LoadText(resources::kTextRemoveGoneQuestion).arg(2).simplified());
    // One card left alone is enough to turn the report into a warning. Of four contacts 3 were
    // added and 1 left alone, and the 2 kept are the cards the question was about.
    const ShownMessageBox& box = boxes.Shown()[1];
    EXPECT_EQ(box.caption, resources::LoadText(resources::kTextAddressBookFailedCaption));
    EXPECT_EQ(box.picture, MessageBoxPicture::Warning);
    // Both sides are simplified, so line breaks put in for display do not matter to the
    // comparison.
    EXPECT_EQ(box.lines[0].simplified(),
              QStringLiteral("3 added, 0 changed, 0 removed, 1 left alone: changed on the server "
                             "since the last push; 0 already there, 2 not in the backup kept "
                             "(--delete removes them)"));
}

TEST_F(AddressBookPageTest, SendRemovesTheCardsOfContactsGoneOnlyWhenTheUserSaysSo) {
    const QString path = m_files.filePath(QStringLiteral("Later.cvs"));
    const auto bytes = ce::WriteBackupBook(Book(4, 0));
    ASSERT_TRUE(testing::WriteAll(path, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<qsizetype>(bytes.size()))));
    ASSERT_TRUE(W()->OfferBackupFile(path));
    MessageBoxRecorder boxes({base::IDOK});  // Remove
    Action(resources::kTextSendToAddressBook)->trigger();
    EXPECT_EQ(m_server->pushes, 2);
    EXPECT_TRUE(m_server->removed);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // One report for both pushes: the 3 added and 1 left alone come from the first, the 2 removed
    // from the second. The 4 unchanged of the second push are not shown, as these contacts were
    // already counted in the first.
    EXPECT_EQ(boxes.Shown()[1].lines[0].simplified(),
              QStringLiteral("3 added, 0 changed, 2 removed, 1 left alone: changed on the server "
                             "since the last push; 0 already there"));
}

TEST_F(AddressBookPageTest, AddPullsTheBookIntoANewBackupThatJoinsTheList) {
    QAction* add = Action(resources::kTextAddFromAddressBook);
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    // The list is compared with its own earlier length, so the test does not depend on its
    // starting out empty.
    const int before = List()->count();
    MessageBoxRecorder boxes;
    add->trigger();
    EXPECT_EQ(m_server->pulledFrom, "http://127.0.0.1:5232/ada/friends/");
    EXPECT_EQ(QFileInfo(QString::fromStdString(m_server->pulledInto)).fileName(),
              QStringLiteral("Friends.cvs"));
    ASSERT_EQ(List()->count(), before + 1);
    EXPECT_TRUE(SamePcPath(W()->Restore().Catalogue().back().path,
                           QString::fromStdString(m_server->pulledInto)));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, resources::LoadText(resources::kTextAddedFromBookCaption));
    EXPECT_EQ(boxes.Shown()[0].lines[0].simplified(),
              QStringLiteral("3 contacts and 1 SIM entries from 4 cards"));
}

// The certificates trusted for the server go with the login and are offered
// again the next time, as the server and the user are.
TEST_F(AddressBookPageTest, TheCertificateFileGoesWithTheLoginAndIsKeptForNextTime) {
    const QString ca = m_files.filePath(QStringLiteral("home-ca.pem"));
    ASSERT_TRUE(testing::WriteAll(ca, "-----BEGIN CERTIFICATE-----\n"));
    QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
    // A path left by an earlier run would be offered in the first dialog, so it is removed and the
    // removal written out before the dialog opens.
    profile.remove(QStringLiteral("AddressBook/CaFile"));
    profile.sync();
    QStringList offered;
    // Runs after the fixture's own handler, but that one only starts a zero timer. The certificate
    // field is therefore read and filled before Answer searches and presses OK.
    const auto shown = QObject::connect(&W()->Restore(), &RestorePage::AddressBookDialogShown,
                                        [&](CAddressBookDialog* dialog) {
                                            offered << dialog->CaFileField()->text();
                                            dialog->CaFileField()->setText(ca);
                                        });
    MessageBoxRecorder boxes;
    Action(resources::kTextAddFromAddressBook)->trigger();
    // The path reaches the server in the file system's encoding, so the expected value is encoded
    // the same way.
    EXPECT_EQ(m_server->pulledWithCa, QFile::encodeName(ca).toStdString());
    profile.sync();
    EXPECT_EQ(profile.value(QStringLiteral("AddressBook/CaFile")).toString(), ca);
    Action(resources::kTextAddFromAddressBook)->trigger();
    // The handler refers to local variables of this test and must not outlive them.
    QObject::disconnect(shown);
    EXPECT_EQ(offered, (QStringList{QString(), ca}));
}

// Cancel in the progress window stops the pull: no file joins the list and
// no report follows the user's own Cancel.
TEST_F(AddressBookPageTest, CancelStopsThePullAndAddsNothing) {
    m_server->pullUntilStopped = true;
    const int before = List()->count();
    bool cancelled = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<CProgressDialog*>(QApplication::activeModalWidget());
        // Acts only when the progress window is the active modal one and the pull has begun.
        // Before that the address-book dialog may be on top, and the cast then gives null.
        if (progress == nullptr || !m_server->pulling) return;
        // Stopped before the click, so that events processed during the click cannot bring a
        // second one.
        cancel.stop();
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        cancelled = true;
    });
    cancel.start(5);
    MessageBoxRecorder boxes;
    Action(resources::kTextAddFromAddressBook)->trigger();
    EXPECT_TRUE(cancelled);
    // The page may be done with the cancelled pull before the worker has noticed the stop, so this
    // waits for it.
    EXPECT_TRUE(testing::WaitUntil([&] { return m_server->stopSeen.load(); }))
        << "the cancel reached the pull";
    EXPECT_EQ(List()->count(), before);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(m_server->pulledInto.empty());
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
