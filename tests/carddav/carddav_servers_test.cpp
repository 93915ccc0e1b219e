// kelvo books, push and pull against address-book servers nobody here
// wrote, each over HTTP and over HTTPS with a user and password; what the
// servers hold is read back by Python's http.client and vobject.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/link/testing/served_handheld.h>
#include <kelvo/testing/background_program.h>
#include <kelvo/testing/program_run.h>
#include <kelvo/testing/temp_folder.h>
#include <kelvo/testing/test_files.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <sstream>
#include <thread>

#include "demo_backup.h"
#include "served_book.h"

// Declared by the program itself, as POSIX asks; Environment() copies from it.
extern char** environ;

namespace kelvo::carddav_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::ProgramRun;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// The little of a contact that these tests vary. The item value ties a contact in one backup to
// the same contact in the next: Ada keeps item 1 when she is renamed, and so keeps her card.
struct Contact {
    std::uint32_t item;
    std::u16string first;
    std::u16string last;
};

// A backup file with a device section and one record per contact, the rest of the record as
// EmptyRecord gives it. An empty list still gives a valid backup with a device section, which the
// test of an empty push with --delete relies on.
std::vector<std::uint8_t> Backup(const std::vector<Contact>& contacts) {
    contacts_export::ContactBook book;
    book.hasDeviceSection = true;
    for (const Contact& contact : contacts) {
        auto record = contacts_export::testing::EmptyRecord();
        record.itemValue = contact.item;
        // Slot 1 of the texts is the first name and slot 3 the last name; the server shows them
        // joined, as in Ada Lovelace.
        record.texts[1] = contact.first;
        record.texts[3] = contact.last;
        book.device.push_back(std::move(record));
    }
    return contacts_export::WriteBackupBook(book);
}

// One tab-separated field of each card line, counted from 0. The tests use 0 for the card's
// address on the server, 1 for a value that changes when the card is rewritten, 2 for the UID and
// 3 for the name.
std::vector<std::string> Column(const std::vector<std::string>& cards, int column) {
    std::vector<std::string> values;
    for (const std::string& card : cards) {
        std::istringstream fields(card);
        std::string field;
        // Each getline overwrites field, so the last one read stays: for column 2 three fields are
        // read and the third is kept.
        for (int i = 0; i <= column; ++i) std::getline(fields, field, '\t');
        values.push_back(field);
    }
    return values;
}

// The line of the card named `name`; empty when none is.
std::string Card(const std::vector<std::string>& cards, const std::string& name) {
    // The tab makes the whole name count: a line for Augusta Ada Lovelace also ends in Ada
    // Lovelace, but not with a tab right before Ada.
    for (const std::string& card : cards)
        if (card.ends_with("\t" + name)) return card;
    return {};
}

// Equal to the number of cards when no value repeats. An empty value counts as a value like the
// others, so a check for empty ones has to be made apart.
std::size_t Distinct(const std::vector<std::string>& values) {
    return std::set<std::string>(values.begin(), values.end()).size();
}

// Gives each test a fresh folder with a server of the setup under test in it. kelvo runs as a
// child process whose home and state lie in the same folder, so what one push records is there for
// the next push of the same test and gone for the next test.
class CardDavServers : public ::testing::TestWithParam<ServerSetup> {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests may use server_
        // without a check. The server's own error output goes into the message.
        server_ = std::make_unique<ServedBook>(GetParam(), folder_ / "server");
        ASSERT_TRUE(server_->started()) << ReadText(folder_ / "server" / "err");
    }

    // Puts the options between the command and its arguments: push, file, url becomes kelvo push
    // --user ... --password-file ... file url, with --ca added over HTTPS. args must hold at least
    // the command, as front() is taken from it.
    std::vector<std::string> Argv(const std::vector<std::string>& args,
                                  bool withPassword = true) const {
        std::vector<std::string> argv{KELVO_PATH, args.front()};
        if (withPassword)
            argv.insert(argv.end(), {"--user", server_->user(), "--password-file",
                                     server_->passwordFile().string()});
        if (GetParam().tls && withPassword) argv.insert(argv.end(), {"--ca", server_->caFile()});
        argv.insert(argv.end(), args.begin() + 1, args.end());
        return argv;
    }
    ProgramRun Kelvo(const std::vector<std::string>& args, bool withPassword = true) const {
        return testing::RunProgramIn(Environment(), Argv(args, withPassword));
    }
    // The variables of this process without those that would lead to the user's files or change
    // the language, then the test's own. As the old HOME and XDG_ entries are dropped first,
    // neither name added below stands twice.
    std::vector<std::string> Environment() const {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string_view variable(*entry);
            // What kelvo says never depends on the machine's locale here.
            if (variable.starts_with("HOME=") || variable.starts_with("XDG_") ||
                variable.starts_with("LANG=") || variable.starts_with("LANGUAGE=") ||
                variable.starts_with("LC_"))
                continue;
            environment.emplace_back(variable);
        }
        // Records, ~/.netrc and everything else of the test's own.
        environment.push_back("HOME=" + (folder_ / "home").string());
        // The push records end up in state/kelvo/carddav.db, where the first test looks for them.
        environment.push_back("XDG_STATE_HOME=" + (folder_ / "state").string());
        return environment;
    }
    // Writes the bytes into the test's folder and returns the path as the command line needs it. A
    // second call with the same name replaces the file.
    std::string File(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        testing::WriteBytes(folder_ / name, bytes);
        return (folder_ / name).string();
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // A backup of `count` contacts, "many.cvs": enough that a push of it is
    // surely still running when the server holds its first cards.
    std::string ManyContacts(std::uint32_t count) const {
        std::vector<Contact> contacts;
        // The last letter repeats every 26 items: item 1 gives b, item 26 gives a and item 27
        // gives b again. Many contacts therefore share a name and differ by item value alone,
        // which is why the tests using this count UIDs and not names.
        for (std::uint32_t item = 1; item <= count; ++item)
            contacts.push_back(
                {item, u"N",
                 u"Contact " + std::u16string(1, static_cast<char16_t>(u'a' + item % 26))});
        return File("many.cvs", Backup(contacts));
    }
    // Until the server holds `count` card files, or a minute has gone.
    void AwaitCardFiles(std::size_t count) const {
        // Running out of time is not reported here; the caller's later checks on what reached the
        // server have to show it. The pause is short so that the caller can act while the push is
        // still under way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (server_->CardFiles() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // Declared before server_, so it is destroyed after it: the server object goes while its
    // folder still exists.
    const TempFolder folder_{"kelvo-carddav"};
    std::unique_ptr<ServedBook> server_;
};

// Pushes the same backup four times, by way of the stored sync token, a forgotten token and the
// server's bare address, and expects writes from the first push alone.
TEST_P(CardDavServers, ASecondPushOfTheSameBackupChangesNothing) {
    const std::string demo = File("demo.cvs", contacts_export::testing::DemoBackupFile());
    const ProgramRun first = Kelvo({"push", demo, server_->BookUrl()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // 162 is the demo's 122 contacts and 40 SIM entries together, as the pull in the last test
    // counts them.
    EXPECT_EQ(first.out, "162 added, 0 changed, 0 removed, 0 left alone; 0 already there\n");
    const auto cards = server_->CardsOnServer();
    ASSERT_EQ(cards.size(), 162u);
    // Every card has a UID of its own and a name vobject reads.
    const auto uids = Column(cards, 2);
    EXPECT_EQ(Distinct(uids), 162u);
    // Distinct would let one empty UID pass, so empty ones are counted too.
    EXPECT_EQ(std::count(uids.begin(), uids.end(), ""), 0);
    const auto names = Column(cards, 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), ""), 0);

    const ProgramRun again = Kelvo({"push", demo, server_->BookUrl()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "0 added, 0 changed, 0 removed, 0 left alone; 162 already there\n");
    // Whole lines are compared, so a card written again with the same contents would show as well.
    EXPECT_EQ(server_->CardsOnServer(), cards);  // the same etags: nothing was written

    // The listing came by sync-collection; a token the server does not know
    // sends the push to a full listing, with the same outcome.
    const auto records = (folder_ / "state" / "kelvo" / "carddav.db").string();
    // With an empty argument it just reads the token; otherwise it first stores the given one in
    // every row of the book table. print adds a line end, so a lone line end means an empty token.
    auto syncToken = [&](const std::string& set) {
        return testing::RunProgram(
                   {"/usr/bin/python3", "-c",
                    "import sqlite3, sys\nc = sqlite3.connect(sys.argv[1])\n"
                    "if sys.argv[2]: c.execute('UPDATE book SET sync_token = ?', (sys.argv[2],))\n"
                    "c.commit()\nprint(c.execute('SELECT sync_token FROM book').fetchone()[0])",
                    records, set})
            .out;
    };
    EXPECT_NE(syncToken(""), "\n");
    // Called for its effect alone. Names under .invalid are reserved, so no server can have given
    // out this token.
    syncToken("http://example.invalid/sync/forgotten");
    const ProgramRun forgotten = Kelvo({"push", demo, server_->BookUrl()});
    ASSERT_EQ(forgotten.exitCode, 0) << forgotten.err;
    // Losing the token must not lose the records of the cards: the result is again 162 already
    // there and nothing added.
    EXPECT_EQ(forgotten.out, again.out);

    // The server's own address leads to the user's one book.
    const ProgramRun viaServer = Kelvo({"push", demo, server_->ServerUrl()});
    ASSERT_EQ(viaServer.exitCode, 0) << viaServer.err;
    EXPECT_THAT(viaServer.out, HasSubstr("162 already there"));

    // khard, a client of its own, reads every card from the server's folder.
    if (GetParam().kind == ServerKind::Radicale) {
        // Radicale keeps a book as a folder of card files, which khard can read without the
        // server.
        const auto book = folder_ / "server" / "store" / "collection-root" / "ada" / "book";
        WriteText(folder_ / "khard.conf", "[addressbooks]\n[[book]]\npath = " + book.string() +
                                              "\n[general]\ndefault_action = list\n");
        const ProgramRun khard = testing::RunProgramIn(
            Environment(), {"/usr/bin/khard", "-c", Path("khard.conf"), "list", "--parsable"});
        ASSERT_EQ(khard.exitCode, 0) << khard.err;
        // The parsable list has one line for each contact, so the line ends give the number of
        // cards read.
        EXPECT_EQ(std::count(khard.out.begin(), khard.out.end(), '\n'), 162) << khard.out;
        // Leaves out the first letter to match both Error and error.
        EXPECT_THAT(khard.err, Not(HasSubstr("rror")));
    }
}

// Follows one book through a changed backup: first as a dry run, then without --delete, then with
// it, and last with an empty backup. A card put there by another client has to come through all of
// it untouched.
TEST_P(CardDavServers, ALaterBackupChangesInPlaceAndRemovesOnlyItsOwnCardsWithDelete) {
    server_->PutAsAnotherClient("theirs.vcf",
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:theirs-1\r\nFN:Not Ours\r\n"
                                "N:Ours;Not;;;\r\nEND:VCARD\r\n");
    // Holds one line, as nothing has been pushed yet; front() of it is that client's card in the
    // checks below.
    const auto theirs = server_->CardsOnServer();
    const std::string v1 = File(
        "v1.cvs",
        Backup({{1, u"Ada", u"Lovelace"}, {2, u"Charles", u"Babbage"}, {3, u"Grace", u"Hopper"}}));
    ASSERT_EQ(Kelvo({"push", v1, server_->BookUrl()}).exitCode, 0);
    const auto before = server_->CardsOnServer();
    // Three pushed cards and the other client's one.
    ASSERT_EQ(before.size(), 4u);

    // Ada renamed, Babbage gone, Turing new.
    const std::string v2 = File("v2.cvs", Backup({{1, u"Augusta Ada", u"Lovelace"},
                                                  {3, u"Grace", u"Hopper"},
                                                  {4, u"Alan", u"Turing"}}));
    const ProgramRun dry = Kelvo({"push", "--dry-run", "--delete", v2, server_->BookUrl()});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    // Turing is added, Ada changed, Babbage removed, and Hopper is already there. The other
    // client's card appears in none of the counts.
    EXPECT_EQ(dry.out,
              "Dry run, nothing changed: 1 added, 1 changed, 1 removed, 0 left alone; 1 already "
              "there\n");
    EXPECT_EQ(server_->CardsOnServer(), before);

    const ProgramRun later = Kelvo({"push", v2, server_->BookUrl()});
    ASSERT_EQ(later.exitCode, 0) << later.err;
    // Without --delete Babbage is kept and reported apart. The one card not in the backup is his;
    // the other client's card is not counted as such.
    EXPECT_EQ(later.out,
              "1 added, 1 changed, 0 removed, 0 left alone; 1 already there, 1 not in the backup "
              "kept (--delete removes them)\n");
    auto cards = server_->CardsOnServer();
    // Ada, Babbage, Hopper, Turing and the other client's card.
    ASSERT_EQ(cards.size(), 5u);
    const auto names = Column(cards, 3);
    EXPECT_THAT(names, ::testing::IsSupersetOf({"Augusta Ada Lovelace", "Charles Babbage",
                                                "Grace Hopper", "Alan Turing", "Not Ours"}));
    // Ada's card changed where it was, under the same UID.
    EXPECT_EQ(Distinct(Column(cards, 2)), 5u);
    const std::string ada = Card(before, "Ada Lovelace");
    const std::string augusta = Card(cards, "Augusta Ada Lovelace");
    EXPECT_EQ(Column({augusta}, 0), Column({ada}, 0));
    EXPECT_EQ(Column({augusta}, 2), Column({ada}, 2));
    // This one also guards the two checks above, which would pass with two empty strings if
    // neither card had been found.
    EXPECT_NE(Column({augusta}, 1), Column({ada}, 1));

    const ProgramRun removing = Kelvo({"push", "--delete", v2, server_->BookUrl()});
    ASSERT_EQ(removing.exitCode, 0) << removing.err;
    // Ada, Hopper and Turing are already there from the push before, so removing Babbage is all
    // that is left to do.
    EXPECT_EQ(removing.out, "0 added, 0 changed, 1 removed, 0 left alone; 3 already there\n");
    cards = server_->CardsOnServer();
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_THAT(Column(cards, 3), Not(::testing::Contains("Charles Babbage")));
    // The other client's card is as it was, etag and all.
    EXPECT_THAT(cards, ::testing::Contains(theirs.front()));
    // Even an empty backup with --delete leaves it.
    const ProgramRun empty =
        Kelvo({"push", "--delete", File("none.cvs", Backup({})), server_->BookUrl()});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    // The three cards that kelvo had pushed are gone and the one it had not is left: what --delete
    // removes is limited to its own cards, however little the backup holds.
    EXPECT_EQ(server_->CardsOnServer(), std::vector<std::string>{theirs.front()});
}

// Edits a pushed card behind kelvo's back and then changes the same contact in the backup, so that
// both sides differ from the last push. The edit on the server has to win, and the rest of the
// push has to go on.
TEST_P(CardDavServers, ACardChangedOnTheServerIsLeftAloneAndListed) {
    const std::string v1 =
        File("v1.cvs", Backup({{1, u"Ada", u"Lovelace"}, {2, u"Grace", u"Hopper"}}));
    ASSERT_EQ(Kelvo({"push", v1, server_->BookUrl()}).exitCode, 0);
    const auto pushed = server_->CardsOnServer();
    // Someone edits Ada on their phone: same place, same UID, new contents.
    const std::string href = Column(pushed, 0)[0];
    const std::string uid = Column(pushed, 2)[0];
    // PutAsAnotherClient takes a bare file name, so the part after the last slash is cut out:
    // /ada/book/x.vcf gives x.vcf.
    const std::string name = href.substr(href.rfind('/') + 1);
    server_->PutAsAnotherClient(name, "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid +
                                          "\r\nFN:Ada on the phone\r\nN:Phone;Ada;;;\r\n"
                                          "END:VCARD\r\n");
    const auto edited = server_->CardsOnServer();

    // Both contacts changed in the backup too, and Hopper is gone with --delete asked.
    const std::string v2 = File("v2.cvs", Backup({{1, u"Ada", u"Byron"}}));
    const ProgramRun push = Kelvo({"push", "--delete", v2, server_->BookUrl()});
    // Exit code 5 stands for a push that ran through but left a card alone or had one refused; a
    // push that broke off gives 1. Hopper's removal still takes place, hence 1 removed.
    EXPECT_EQ(push.exitCode, 5) << push.err;
    EXPECT_THAT(push.out, HasSubstr("0 added, 0 changed, 1 removed, 1 left alone: changed on the "
                                    "server since the last push"));
    EXPECT_THAT(push.err, HasSubstr("left alone: Ada Byron (" + href +
                                    "): changed on the server since the last push"));
    const auto after = server_->CardsOnServer();
    ASSERT_EQ(after.size(), 1u);
    // The whole line is the same, so the edited card was not even written back with equal
    // contents.
    EXPECT_EQ(after.front(), edited.front());
    // And it stays alone on the next push.
    EXPECT_EQ(Kelvo({"push", v2, server_->BookUrl()}).exitCode, 5);
    EXPECT_EQ(server_->CardsOnServer(), after);
}

// Three contacts go out and the server turns one down for its size; the other two must arrive, and
// the reason must reach the user.
TEST_P(CardDavServers, ACardTheServerRefusesIsListedWithItsReasonAndTheRestGoOn) {
    contacts_export::ContactBook book;
    book.hasDeviceSection = true;
    for (std::uint32_t item = 1; item <= 3; ++item) {
        auto record = contacts_export::testing::EmptyRecord();
        record.itemValue = item;
        // Turns the item number into one digit, Person 1 to Person 3, which works for numbers
        // below 10.
        record.texts[3] = u"Person " + std::u16string(1, static_cast<char16_t>(u'0' + item));
        book.device.push_back(std::move(record));
    }
    // A picture bigger than the server takes (100,000 bytes a request here).
    auto& picture = book.device[1].extended[1];
    // This is Person 2, the middle one: Person 3 arriving shows that the push goes on after a
    // refusal.
    picture.present = true;
    // 150,000 bytes are over the limit before any encoding or the rest of the card is added.
    picture.bytes.assign(150'000, 0x5A);
    const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Has to come after assign, which fills the whole buffer; the signature then replaces its
    // first eight bytes.
    std::copy(std::begin(png), std::end(png), picture.bytes.begin());
    const std::string file = File("big.cvs", contacts_export::WriteBackupBook(book));

    const ProgramRun push = Kelvo({"push", file, server_->BookUrl()});
    EXPECT_EQ(push.exitCode, 5) << push.err;
    EXPECT_THAT(push.out, HasSubstr("2 added, 0 changed, 0 removed, 0 left alone; 1 refused"));
    EXPECT_THAT(push.err, HasSubstr("refused: Person 2 ("));
    EXPECT_THAT(push.err, HasSubstr("413 Payload Too Large"));
    EXPECT_EQ(Column(server_->CardsOnServer(), 3),
              (std::vector<std::string>{"Person 1", "Person 3"}));
}

// Kills the server while a push is running, starts it again on what it had stored, and expects a
// second push to fill the gaps without doubling a card.
TEST_P(CardDavServers, AServerThatGoesAwayHalfWayIsFinishedByTheNextPushWithoutDuplicates) {
    const std::string file = ManyContacts(200);
    // Waiting is for files beyond those the server's store holds before the push.
    const std::size_t before = server_->CardFiles();
    {
        testing::BackgroundProgram push(Environment(), Argv({"push", file, server_->BookUrl()}),
                                        folder_.path());
        // With 30 of 200 cards there, the push has surely begun and most of it is still to come.
        AwaitCardFiles(before + 30);
        server_->Kill();
        const ProgramRun cut = push.Wait();
        // Code 1 and not 5: the push broke off, it did not run through with some cards left out.
        EXPECT_EQ(cut.exitCode, 1) << cut.out << cut.err;
        EXPECT_THAT(cut.err, HasSubstr("kelvo push: " + server_->BookUrl()));
        EXPECT_THAT(cut.err, HasSubstr("the next push goes on from there"));
    }
    ASSERT_TRUE(server_->Start());
    const std::size_t reached = server_->CardsOnServer().size();
    // These two bounds prove that the push was really cut in the middle; a server killed too early
    // or too late fails here.
    EXPECT_GT(reached, 0u);
    EXPECT_LT(reached, 200u);
    // Its counts are not compared: a card may have reached the server just before the kill without
    // kelvo hearing of it, so how many count as added is not fixed.
    const ProgramRun rest = Kelvo({"push", file, server_->BookUrl()});
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    const auto cards = server_->CardsOnServer();
    EXPECT_EQ(cards.size(), 200u);
    // 200 cards with 200 different UIDs: none is missing and none was stored a second time under
    // another UID.
    EXPECT_EQ(Distinct(Column(cards, 2)), 200u);
    const ProgramRun again = Kelvo({"push", file, server_->BookUrl()});
    EXPECT_EQ(again.out, "0 added, 0 changed, 0 removed, 0 left alone; 200 already there\n");
}

// Interrupts the push itself while the server stays up. Unlike with a killed server, the answers
// for the cards in flight still arrive, so the counts can be checked exactly.
TEST_P(CardDavServers, CtrlCStopsAPushAfterTheCardsInFlightAndTheNextFinishesIt) {
    const std::string file = ManyContacts(150);
    const std::size_t before = server_->CardFiles();
    // Lives outside the block, since the background program and its output files go at the block's
    // end.
    ProgramRun stopped;
    {
        testing::BackgroundProgram push(Environment(), Argv({"push", file, server_->BookUrl()}),
                                        folder_.path());
        AwaitCardFiles(before + 20);
        push.Signal(SIGINT);
        stopped = push.Wait();
    }
    // 128 + 2 for SIGINT. Wait would also give 130 if the signal had simply ended kelvo, so it is
    // the summary checked below that shows kelvo stopped in an orderly way.
    EXPECT_EQ(stopped.exitCode, 130) << stopped.err;
    const std::size_t reached = server_->CardsOnServer().size();
    // Stops the test when the push was done before the signal came, as there would be nothing left
    // to finish.
    ASSERT_LT(reached, 150u);
    // The summary says what reached the server, and the next push adds the rest.
    EXPECT_THAT(stopped.out, HasSubstr(std::to_string(reached) + " added, 0 changed"));
    const ProgramRun rest = Kelvo({"push", file, server_->BookUrl()});
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    // If 23 cards had reached the server, this expects 127 added and 23 already there.
    EXPECT_EQ(rest.out, std::to_string(150 - reached) +
                            " added, 0 changed, 0 removed, 0 left alone; " +
                            std::to_string(reached) + " already there\n");
    EXPECT_EQ(Distinct(Column(server_->CardsOnServer(), 2)), 150u);
}

// Goes through the ways a command can fail before it has changed anything: wrong password, no such
// book, unknown certificate, unencrypted address, and a password in the address. The messages must
// name the address and the cause but not the password.
TEST_P(CardDavServers, FailuresNameTheServerAndTheReasonAndChangeNothing) {
    const std::string file = File("one.cvs", Backup({{1, u"Ada", u"Lovelace"}}));
    WriteText(folder_ / "wrong", "not the password\n");
    // Stays empty over plain HTTP, so inserting it below then adds nothing.
    std::vector<std::string> ca;
    if (GetParam().tls) ca = {"--ca", server_->caFile().string()};
    // Unlike Kelvo it adds no options, so each case spells out its own credentials or leaves out
    // --ca. args is taken by value because the program's path is put in front.
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), KELVO_PATH);
        return testing::RunProgramIn(Environment(), args);
    };
    std::vector<std::string> wrong{"push", "--user", "ada", "--password-file", Path("wrong")};
    wrong.insert(wrong.end(), ca.begin(), ca.end());
    wrong.insert(wrong.end(), {file, server_->BookUrl()});
    const ProgramRun refused = run(wrong);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr(server_->BookUrl() +
                                       ": the server refused the user name or password (401"));

    const ProgramRun unknown = Kelvo({"push", file, server_->ServerUrl() + "ada/nothing/"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_THAT(unknown.err,
                HasSubstr(server_->ServerUrl() + "ada/nothing/: no address book there"));
    // Holds for both pushes above, as neither may leave a card behind.
    EXPECT_TRUE(server_->CardsOnServer().empty());
    // In the windows' language.
    std::vector<std::string> german = Environment();
    // Decides the language because Environment() has dropped LANG, LANGUAGE and the LC_ variables,
    // which could otherwise override it.
    german.push_back("LANG=de_DE.UTF-8");
    std::vector<std::string> unknownArgs{
        KELVO_PATH, "books", "--user", "ada", "--password-file", server_->passwordFile().string()};
    unknownArgs.insert(unknownArgs.end(), ca.begin(), ca.end());
    unknownArgs.push_back(server_->ServerUrl() + "ada/nothing/");
    EXPECT_THAT(testing::RunProgramIn(german, unknownArgs).err,
                HasSubstr("ada/nothing/: dort gibt es kein Adressbuch"));

    if (GetParam().tls) {
        // The same command without --ca: the certificate is then checked against the system's
        // authorities, which do not know the test's own.
        const ProgramRun untrusted = run({"books", "--user", "ada", "--password-file",
                                          server_->passwordFile().string(), server_->BookUrl()});
        EXPECT_EQ(untrusted.exitCode, 1);
        EXPECT_THAT(untrusted.err, HasSubstr("kelvo books: " + server_->BookUrl() +
                                             ": the server's certificate is not trusted"));
    }
    // A password never goes unencrypted to another computer (nothing is sent).
    const ProgramRun plain = run({"books", "--user", "ada", "--password-file",
                                  server_->passwordFile().string(), "http://example.invalid/"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_THAT(plain.err, HasSubstr("http://example.invalid/: a password goes to another "
                                     "computer only over https"));
    // Nor is it taken from the command line.
    const ProgramRun inUrl = run({"books", "http://ada:pw@127.0.0.1/"});
    // Code 2 marks a wrong command line, apart from the 1 of a command that was tried and failed.
    EXPECT_EQ(inUrl.exitCode, 2);
    EXPECT_THAT(refused.err + unknown.err + plain.err, Not(HasSubstr(server_->password())));
}

// Gives no user or password on the command line in the whole test, so each command that gets
// through has read .netrc. Along the way a book with another client's card goes out by pull and
// back by push without a change.
TEST_P(CardDavServers, APulledBookPushedBackChangesNothingAndNetrcGivesThePassword) {
    // The password from ~/.netrc, as curl and ftp take it.
    std::filesystem::create_directories(folder_ / "home");
    // Has to be in the folder that Environment() gives as HOME, and the machine must be the host
    // in the server's URLs.
    WriteText(folder_ / "home" / ".netrc",
              "machine 127.0.0.1 login ada password \"" + server_->password() + "\"\n");
    auto withNetrc = [&](std::vector<std::string> args) {
        std::vector<std::string> argv{KELVO_PATH, args.front()};
        if (GetParam().tls) argv.insert(argv.end(), {"--ca", server_->caFile().string()});
        argv.insert(argv.end(), args.begin() + 1, args.end());
        return testing::RunProgramIn(Environment(), argv);
    };
    const ProgramRun books = withNetrc({"books", server_->ServerUrl()});
    ASSERT_EQ(books.exitCode, 0) << books.err;
    // A line of books is the address, a tab and the book's name; the tab makes sure the address
    // ends there.
    EXPECT_THAT(books.out, HasSubstr(server_->BookUrl() + "\t"));

    server_->PutAsAnotherClient("theirs.vcf",
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:theirs-1\r\nFN:Not Ours\r\n"
                                "N:Ours;Not;;;\r\nTEL;TYPE=cell:+1 555\r\nEND:VCARD\r\n");
    const std::string v1 =
        File("v1.cvs", Backup({{1, u"Ada", u"Lovelace"}, {2, u"Grace", u"Hopper"}}));
    ASSERT_EQ(withNetrc({"push", v1, server_->BookUrl()}).exitCode, 0);
    const auto cards = server_->CardsOnServer();

    const ProgramRun dry = withNetrc({"pull", "--dry-run", server_->BookUrl(), Path("dry.cvs")});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    // Two pushed contacts and the other client's one: a pull takes in cards that kelvo did not
    // write.
    EXPECT_EQ(dry.out, "Dry run, nothing written: 3 contacts and 0 SIM entries from 3 cards\n");
    EXPECT_FALSE(std::filesystem::exists(Path("dry.cvs")));
    const ProgramRun pull = withNetrc({"pull", server_->BookUrl(), Path("pulled.cvs")});
    ASSERT_EQ(pull.exitCode, 0) << pull.err;
    EXPECT_EQ(pull.out, "3 contacts and 0 SIM entries from 3 cards\n");
    // The same file on standard output; and pushed back from standard input.
    const ProgramRun piped = withNetrc({"pull", server_->BookUrl(), "-"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    // With the backup itself on standard output the summary has to go to standard error, or it
    // would end up inside the file.
    EXPECT_THAT(piped.err, HasSubstr("3 contacts and 0 SIM entries from 3 cards\n"));
    // Compared as a bool, so a mismatch does not print two binary files.
    EXPECT_TRUE(piped.out == ReadText(Path("pulled.cvs")));
    std::vector<std::string> fromInput{KELVO_PATH, "push"};
    if (GetParam().tls) fromInput.insert(fromInput.end(), {"--ca", server_->caFile().string()});
    fromInput.insert(fromInput.end(), {"-", server_->BookUrl()});
    // The pulled bytes go in as standard input, which withNetrc has no way to pass. A std::string
    // carries their null bytes unharmed.
    const ProgramRun back = testing::RunProgramIn(Environment(), fromInput, piped.out);
    ASSERT_EQ(back.exitCode, 0) << back.err;
    // The other client's card counts as already there as well, though it was not kelvo that put it
    // on the server.
    EXPECT_EQ(back.out, "0 added, 0 changed, 0 removed, 0 left alone; 3 already there\n");
    EXPECT_EQ(server_->CardsOnServer(), cards);
    const ProgramRun missing = withNetrc({"push", Path("no-such.cvs"), server_->BookUrl()});
    EXPECT_EQ(missing.exitCode, 1);
    // The exact text can be expected because the environment sets no language, so the system's
    // reason comes in English.
    EXPECT_EQ(missing.err, "kelvo push: " + Path("no-such.cvs") +
                               " cannot be read: No such file or directory\n");

    // A server whose own address is a web site: the well-known place leads on.
    if (GetParam().kind == ServerKind::Xandikos) {
        server_->PutDavBelowTheSite();
        const ProgramRun wellKnown = withNetrc({"books", server_->ServerUrl()});
        EXPECT_EQ(wellKnown.exitCode, 0) << wellKnown.err;
        EXPECT_THAT(wellKnown.out, HasSubstr(server_->BookUrl() + "\t"));
    }

    // A new book, made when asked, for another handheld's contacts.
    const ProgramRun made = withNetrc({"books", "--create", "Second phone", server_->ServerUrl()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_THAT(made.out, HasSubstr("\tSecond phone\n"));
    // Cuts the new book's address off at the tab, to push to it and to find it in the list.
    const std::string url = made.out.substr(0, made.out.find('\t'));
    const ProgramRun listed = withNetrc({"books", server_->ServerUrl()});
    EXPECT_THAT(listed.out, HasSubstr(url + "\tSecond phone\n"));
    ASSERT_EQ(withNetrc({"push", v1, url}).exitCode, 0);
    // Now two books: the server's address alone no longer says which.
    const ProgramRun which = withNetrc({"push", v1, server_->ServerUrl()});
    // Earlier in this file the same address was enough, as there was one book; with two, kelvo
    // must ask and not pick one.
    EXPECT_EQ(which.exitCode, 1);
    EXPECT_THAT(which.err, HasSubstr("more than one address book there"));
}

// Has the server keep back the etag in its answer to a PUT, which HTTP allows, and checks that the
// following pushes still know their own cards.
TEST_P(CardDavServers, AServerThatSaysNoEtagForAPutIsAskedForItAfterwards) {
    if (GetParam().kind != ServerKind::Xandikos) GTEST_SKIP() << "Radicale always says it";
    server_->AnswerPutsWithoutEtag();
    const std::string v1 =
        File("v1.cvs", Backup({{1, u"Ada", u"Lovelace"}, {2, u"Grace", u"Hopper"}}));
    const ProgramRun first = Kelvo({"push", v1, server_->BookUrl()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Without the etags asked for, these would look changed on the server.
    const ProgramRun again = Kelvo({"push", v1, server_->BookUrl()});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out, "0 added, 0 changed, 0 removed, 0 left alone; 2 already there\n");
    const std::string v2 =
        File("v2.cvs", Backup({{1, u"Ada", u"Byron"}, {2, u"Grace", u"Hopper"}}));
    const ProgramRun later = Kelvo({"push", v2, server_->BookUrl()});
    // Changing a card also needs its etag to be known: without it Ada's card would count as left
    // alone instead of changed.
    EXPECT_EQ(later.out, "0 added, 1 changed, 0 removed, 0 left alone; 1 already there\n");
    EXPECT_THAT(Column(server_->CardsOnServer(), 3), ::testing::Contains("Ada Byron"));
}

// Runs push and pull against a server that turns Basic down, then tries a wrong password.
TEST_P(CardDavServers, AServerThatTakesOnlyDigestGetsDigest) {
    if (GetParam().kind != ServerKind::Xandikos) GTEST_SKIP() << "Radicale takes Basic";
    server_->TakeDigestOnly();
    const std::string v1 =
        File("v1.cvs", Backup({{1, u"Ada", u"Lovelace"}, {2, u"Grace", u"Hopper"}}));
    const ProgramRun first = Kelvo({"push", v1, server_->BookUrl()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "2 added, 0 changed, 0 removed, 0 left alone; 0 already there\n");
    const ProgramRun pull = Kelvo({"pull", server_->BookUrl(), Path("pulled.cvs")});
    EXPECT_EQ(pull.exitCode, 0) << pull.err;
    EXPECT_EQ(pull.out, "2 contacts and 0 SIM entries from 2 cards\n");
    WriteText(folder_ / "wrong", "not the password\n");
    std::vector<std::string> wrong{KELVO_PATH, "books",           "--user",
                                   "ada",      "--password-file", Path("wrong")};
    if (GetParam().tls) wrong.insert(wrong.end(), {"--ca", server_->caFile().string()});
    wrong.push_back(server_->BookUrl());
    const ProgramRun refused = testing::RunProgramIn(Environment(), wrong);
    EXPECT_EQ(refused.exitCode, 1);
    // With Digest a first 401 is the normal challenge, so kelvo must tell it from the 401 that
    // comes after it has answered.
    EXPECT_THAT(refused.err, HasSubstr("the server refused the user name or password (401"));
}

// Takes the cards the long way round: pulled into a file, restored onto a handheld, backed up from
// there and pushed. The item values differ afterwards, so the contacts have to be recognised by
// something else.
TEST_P(CardDavServers, PulledRestoredAndBackedUpAgainThePushChangesNothing) {
    const std::string demo = File("demo.cvs", contacts_export::testing::DemoBackupFile());
    ASSERT_EQ(Kelvo({"push", demo, server_->BookUrl()}).exitCode, 0);
    const auto cards = server_->CardsOnServer();
    const ProgramRun pull = Kelvo({"pull", server_->BookUrl(), Path("pulled.cvs")});
    ASSERT_EQ(pull.exitCode, 0) << pull.err;
    // 122 and 40 make 162, so no card was dropped or merged.
    EXPECT_EQ(pull.out, "122 contacts and 40 SIM entries from 162 cards\n");

    // Onto a new handheld, whose store gives the contacts item values of
    // its own (in Radicale's order of the cards, other contacts get the
    // values these had), and a backup of it.
    link::testing::ServedHandheld handheld(folder_.path(), "phone", {});
    ASSERT_TRUE(handheld.made());
    ASSERT_TRUE(handheld.Serve());
    // The socket option belongs to kelvo itself and goes before the command, unlike the options
    // that Argv adds after it.
    auto onHandheld = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {KELVO_PATH, "--socket", handheld.socket().string()});
        return testing::RunProgramIn(Environment(), args);
    };
    const ProgramRun restore = onHandheld({"restore", "--yes", Path("pulled.cvs")});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    // Both sections are needed: without the SIM entries the push with --delete below would find 40
    // cards missing from the backup.
    const ProgramRun backup = onHandheld({"backup", "--device", "--sim", Path("again.cvs")});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;

    // --delete makes a contact that was not recognised show twice, as one card added and one
    // removed.
    const ProgramRun push = Kelvo({"push", "--delete", Path("again.cvs"), server_->BookUrl()});
    ASSERT_EQ(push.exitCode, 0) << push.err;
    EXPECT_EQ(push.out, "0 added, 0 changed, 0 removed, 0 left alone; 162 already there\n");
    EXPECT_EQ(server_->CardsOnServer(), cards);
    // The records now know the contacts by their new UIDs as well.
    const ProgramRun again = Kelvo({"push", "--delete", Path("again.cvs"), server_->BookUrl()});
    EXPECT_EQ(again.out, push.out);
}

// Runs each test against both servers, over HTTP and HTTPS. The lambda names the four setups, and
// googletest needs those names to differ and to hold just letters, digits and underscores. The two
// tests for Xandikos alone show as skipped for Radicale.
INSTANTIATE_TEST_SUITE_P(Servers, CardDavServers,
                         ::testing::Values(ServerSetup{ServerKind::Radicale, false},
                                           ServerSetup{ServerKind::Radicale, true},
                                           ServerSetup{ServerKind::Xandikos, false},
                                           ServerSetup{ServerKind::Xandikos, true}),
                         [](const auto& test) { return SetupName(test.param); });

}  // namespace
}  // namespace kelvo::carddav_test
