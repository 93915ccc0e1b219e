// The window's address-book dialog and its server against Debian's
// Radicale on 127.0.0.1: the books found are the server's, a push puts
// every contact there and a second one changes nothing, a pull gives them
// back as a backup file.
#include <gtest/gtest.h>
#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/contacts_export/field_map.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/testing/temp_folder.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstdlib>

#include "AddressBookServer.h"
#include "CAddressBookDialog.h"
#include "demo_backup.h"
#include "served_book.h"

namespace kelvo::carddav_test {
namespace {

// The dialog is used only to find the book and to build the login. Push and Pull are then called
// directly on the same server object, with the login and book taken from the dialog.
TEST(WindowBook, TheDialogFindsTheBookAndItsServerPushesAndPullsThere) {
    const testing::TempFolder folder{"kelvo-window-book"};
    // The sync records of the test's own.
    ASSERT_EQ(setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1), 0);
    ServedBook served({ServerKind::Radicale, false}, folder.path() / "server");
    ASSERT_TRUE(served.started());

    const std::shared_ptr<app::IAddressBookServer> server = app::MakeCardDavServer();
    app::CAddressBookDialog dialog(app::CAddressBookDialog::Purpose::Send, server, nullptr);
    dialog.show();
    dialog.ServerField()->setText(QString::fromStdString(served.ServerUrl()));
    dialog.UserField()->setText(QString::fromStdString(served.user()));
    dialog.PasswordField()->setText(QString::fromStdString(served.password()));
    bool found = false;
    // Connected before the click, so that a signal sent during the click is not missed.
    QObject::connect(&dialog, &app::CAddressBookDialog::BooksFound, [&] { found = true; });
    QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
    // The wait keeps Qt's event loop running, which lets the search's result reach the dialog, and
    // gives up after 30 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return found; }, 30000));
    ASSERT_NE(dialog.ChosenBook(), nullptr) << dialog.BookList()->count();
    // Only the server's root address was typed in, so the book's own URL must have come from the
    // search.
    EXPECT_EQ(dialog.ChosenBook()->url.Text(), served.BookUrl());
    ASSERT_TRUE(dialog.OkButton()->isEnabled());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const app::ServerLogin login = dialog.Login();
    const carddav::BookInfo book = *dialog.ChosenBook();

    const auto bytes = contacts_export::testing::DemoBackupFile();
    const auto contacts = contacts_export::ReadBackupBook(bytes);
    ASSERT_TRUE(contacts);
    // Phone and SIM contacts each become one card, so both sections add up to the number of cards
    // expected on the server.
    const std::size_t cards = contacts->device.size() + contacts->sim.size();
    // Being const, this flag stays false, and none of the calls below is asked to stop.
    const std::atomic<bool> stop{false};
    std::size_t reported = 0;
    // The callback overwrites reported each time, so after the push it holds the last progress
    // value, which must equal the full number of cards.
    const carddav::PushSummary first = server->Push(
        login, book, *contacts, false, [&](std::size_t done, std::size_t) { reported = done; },
        stop);
    ASSERT_FALSE(first.error) << first.error->Text();
    EXPECT_EQ(first.added, cards);
    EXPECT_EQ(reported, cards);
    // Asked through the separate Python client, so the check does not rest on the push's own
    // summary.
    EXPECT_EQ(served.CardsOnServer().size(), cards);
    const carddav::PushSummary again = server->Push(login, book, *contacts, false, {}, stop);
    // Both counts are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(again.added + again.changed, 0u);
    EXPECT_EQ(again.unchanged, cards);

    const std::string target = (folder.path() / "pulled.cvs").string();
    const app::PullResult pulled = server->Pull(login, book, target, {}, stop);
    ASSERT_TRUE(pulled.ok()) << pulled.writeFailure;
    EXPECT_EQ(pulled.cards, cards);
    // The pull has to sort the cards back into the sections they came from, not just return the
    // right total.
    EXPECT_EQ(pulled.contacts, contacts->device.size());
    EXPECT_EQ(pulled.simEntries, contacts->sim.size());
    QFile file(QString::fromStdString(target));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // ReadBackupBook is given a view of the bytes held by written, which therefore has to stay
    // alive during the call.
    const auto back = contacts_export::ReadBackupBook(
        std::span(reinterpret_cast<const std::uint8_t*>(written.constData()),
                  static_cast<std::size_t>(written.size())));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->device.size(), contacts->device.size());
}

// A pull stopped once the first cards came asks for no more and writes
// nothing; the next pull gets the whole book.
TEST(WindowBook, AStoppedPullAsksForNoMoreAndWritesNothing) {
    // The pull is stopped from inside its own progress callback, so the stop comes at a fixed
    // point in the transfer and does not depend on timing.
    const testing::TempFolder folder{"kelvo-window-stop"};
    ASSERT_EQ(setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1), 0);
    ServedBook served({ServerKind::Radicale, false}, folder.path() / "server");
    ASSERT_TRUE(served.started());
    const std::shared_ptr<app::IAddressBookServer> server = app::MakeCardDavServer();
    // The login is built by hand without a dialog, and starts from the book's URL instead of the
    // server's root.
    const app::ServerLogin login{served.BookUrl(), served.user(), served.password(), {}};
    std::vector<carddav::BookInfo> books;
    // FindBooks returns an error that is empty on success, and puts its results in books.
    ASSERT_FALSE(server->FindBooks(login, books));
    ASSERT_EQ(books.size(), 1u);

    // More cards than one multiget asks for.
    contacts_export::ContactBook contacts;
    contacts.hasDeviceSection = true;
    // Row indexes count from 1 and texts from 0, so a row with index 3 would be texts[2].
    const std::size_t fileAs = contacts_export::FindRowNamed("FileAs")->index - 1;
    // The names run from "Contact 0" to "Contact 149", so no two cards are alike.
    for (int k = 0; k < 150; ++k) {
        backupfile::DeviceContactRecord contact;
        contact.texts[fileAs] = u"Contact " + QString::number(k).toStdU16String();
        contacts.device.push_back(contact);
    }
    std::atomic<bool> stop{false};
    const carddav::PushSummary pushed = server->Push(login, books[0], contacts, false, {}, stop);
    ASSERT_FALSE(pushed.error) << pushed.error->Text();
    ASSERT_EQ(pushed.added, contacts.device.size());

    const std::string target = (folder.path() / "pulled.cvs").string();
    int answers = 0;
    const app::PullResult stopped = server->Pull(
        login, books[0], target,
        [&](std::size_t, std::size_t) {
            // Pull holds a reference to the same flag, so it sees the change made here. A second
            // progress call would raise answers to 2 and fail the check below.
            ++answers;
            stop = true;
        },
        stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_FALSE(stopped.ok());
    EXPECT_EQ(answers, 1) << "no answer was taken after the stop";
    EXPECT_FALSE(std::filesystem::exists(target));

    // The flag is still true from the stopped pull and would stop this one too.
    stop = false;
    const app::PullResult whole = server->Pull(login, books[0], target, {}, stop);
    ASSERT_TRUE(whole.ok()) << whole.writeFailure;
    EXPECT_EQ(whole.contacts, contacts.device.size());
}

// A server whose certificate its own authority signed: not trusted by
// the system's certificates, found once the dialog is given that authority's
// certificate; a certificate file that cannot be read is named.
TEST(WindowBook, AServerWithACertificateOfItsOwnIsFoundWithTheFileThatSignsIt) {
    // Three searches in one dialog: with no certificate file, with a path that does not exist, and
    // with the server's own certificate. The last also shows that a failed search does not spoil
    // the next.
    const testing::TempFolder folder{"kelvo-window-ca"};
    ASSERT_EQ(setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1), 0);
    ServedBook served({ServerKind::Radicale, true}, folder.path() / "server");
    ASSERT_TRUE(served.started());
    app::CAddressBookDialog dialog(app::CAddressBookDialog::Purpose::Add, app::MakeCardDavServer(),
                                   nullptr);
    dialog.show();
    dialog.ServerField()->setText(QString::fromStdString(served.ServerUrl()));
    dialog.UserField()->setText(QString::fromStdString(served.user()));
    dialog.PasswordField()->setText(QString::fromStdString(served.password()));
    // A counter and not a bool, because all three searches share this one connection.
    int found = 0;
    QObject::connect(&dialog, &app::CAddressBookDialog::BooksFound, [&] { ++found; });
    const auto find = [&](const QString& caFile) {
        dialog.CaFileField()->setText(caFile);
        // Remembering the count makes each call wait for the signal of its own search, not one
        // left from an earlier search. BooksFound is expected after a failed search too, so the
        // return value says only that the search ended.
        const int before = found;
        QTest::mouseClick(dialog.FindButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return found > before; }, 30000);
    };

    ASSERT_TRUE(find({}));
    EXPECT_EQ(dialog.ChosenBook(), nullptr);
    EXPECT_TRUE(
        dialog.Status()->text().contains(resources::LoadText(resources::kTextDavCertificateWindow)))
        << dialog.Status()->text().toStdString();

    const QString missing = QString::fromStdString((folder.path() / "none.pem").string());
    ASSERT_TRUE(find(missing));
    EXPECT_EQ(dialog.ChosenBook(), nullptr);
    // The message has to open with the path itself, so that the user sees which file could not be
    // read.
    EXPECT_TRUE(dialog.Status()->text().startsWith(missing + QStringLiteral(" ")))
        << dialog.Status()->text().toStdString();

    ASSERT_TRUE(find(QString::fromStdString(served.caFile().string())));
    ASSERT_NE(dialog.ChosenBook(), nullptr) << dialog.Status()->text().toStdString();
    EXPECT_EQ(dialog.ChosenBook()->url.Text(), served.BookUrl());
    // The certificate path must travel with the login, since later calls to the server get only
    // that.
    EXPECT_EQ(dialog.Login().caFile, served.caFile().string());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

}  // namespace
}  // namespace kelvo::carddav_test

int main(int argc, char** argv) {
    // Set before QApplication is made, because it chooses its platform plugin then. Offscreen lets
    // the tests run without a display, and a value already set is kept, so the windows can still
    // be shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // Widgets need a QApplication, so it is made before the tests run. GoogleTest has by then
    // taken its own flags out of argv.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
