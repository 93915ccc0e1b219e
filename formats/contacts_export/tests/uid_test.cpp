// Every card carries a UID that stays with its contact from one export and
// one backup to the next, and no two contacts of a file share one.
#include "kelvo/contacts_export/uid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "demo_backup.h"
#include "fixture_records.h"
#include "kelvo/contacts_export/vcard.h"

namespace kelvo::contacts_export::testing {
namespace {

backupfile::DeviceContactRecord Contact(std::uint32_t item, std::u16string last) {
    backupfile::DeviceContactRecord record = EmptyRecord();
    record.itemValue = item;
    record.texts[3] = std::move(last);
    return record;
}

backupfile::SimEntryRecord SimEntry(std::u16string name, std::u16string number) {
    backupfile::SimEntryRecord entry;
    entry.name = std::move(name);
    entry.number = std::move(number);
    return entry;
}

std::vector<std::string> UidLines(const std::string& cards) {
    std::vector<std::string> uids;
    std::size_t at = 0;
    while ((at = cards.find("\r\nUID:", at)) != std::string::npos) {
        at += 6;
        uids.push_back(cards.substr(at, cards.find("\r\n", at) - at));
    }
    return uids;
}

TEST(ContactUids, EveryCardCarriesItsContactsUidInBothVersions) {
    const auto book = ReadBackupBook(DemoBackupFile());
    ASSERT_TRUE(book.has_value());
    const std::vector<std::string> uids = ContactUids(*book, {});
    ASSERT_EQ(uids.size(), book->device.size() + book->sim.size());
    for (const VCardVersion version : {VCardVersion::V4, VCardVersion::V3}) {
        EXPECT_EQ(UidLines(WriteVCards(*book, {}, version)), uids);
        EXPECT_EQ(UidLines(WriteVCard(book->device[0], version, uids[0])),
                  std::vector<std::string>{uids[0]});
        EXPECT_EQ(WriteVCard(book->device[0], version, "").find("UID"), std::string::npos);
    }
    // A section on its own gives its contacts the UIDs they have beside the other.
    const std::vector<std::string> simOnly = ContactUids(*book, {false, true});
    EXPECT_TRUE(std::equal(simOnly.begin(), simOnly.end(),
                           uids.end() - static_cast<std::ptrdiff_t>(simOnly.size())));
    for (const std::string& uid : uids) EXPECT_EQ(uid.rfind("urn:uuid:", 0), 0u) << uid;
}

TEST(ContactUids, ALaterBackupKeepsTheUidsOfTheContactsStillThere) {
    ContactBook first;
    first.device = {Contact(101, u"Lovelace"), Contact(102, u"Babbage"), Contact(103, u"Hopper")};
    first.sim = {SimEntry(u"Ada", u"+44 1"), SimEntry(u"Grace", u"+1 2")};
    // Babbage gone, Hopper renamed, a new contact; the SIM's first entry gone.
    ContactBook later;
    later.device = {Contact(103, u"Hopper-Murray"), Contact(104, u"Turing"),
                    Contact(101, u"Lovelace")};
    later.sim = {SimEntry(u"Grace", u"+1 2")};

    const auto before = ContactUids(first, {});
    const auto after = ContactUids(later, {});
    EXPECT_EQ(after[0], before[2]);
    EXPECT_EQ(after[2], before[0]);
    EXPECT_EQ(std::set<std::string>(before.begin(), before.end()).count(after[1]), 0u);
    EXPECT_EQ(after[3], before[4]);
    EXPECT_EQ(ContactUids(first, {}), before);
}

TEST(ContactUids, NoTwoContactsOfAFileShareOne) {
    ContactBook book;
    // The same item twice (a file put together by hand), contacts without an
    // item that say the same, SIM entries that say the same.
    book.device = {Contact(7, u"A"),    Contact(7, u"A"),     Contact(0, u"Same"),
                   Contact(0, u"Same"), Contact(0, u"Other"), Contact(0, u"")};
    book.sim = {SimEntry(u"Same", u"1"), SimEntry(u"Same", u"1"), SimEntry(u"Sam", u"e1"),
                SimEntry(u"", u"")};
    const auto uids = ContactUids(book, {});
    EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), uids.size());

    const auto fixture = ContactUids(FixtureBook(), {});
    EXPECT_EQ(std::set<std::string>(fixture.begin(), fixture.end()).size(), fixture.size());
}

// UIDs are kept by the programs that took the cards: their text is a
// contract, down to each digit of the duplicate count.
TEST(ContactUids, TheirTextIsTheSameFromOneExportToTheNext) {
    ContactBook book;
    book.device.assign(4098, Contact(7, u"Same"));
    book.device.push_back(Contact(0x1234, u"A"));
    book.device.push_back(Contact(0xFFFFFFFFu, u"B"));
    book.device.push_back(Contact(0, u"C"));
    book.sim = {SimEntry(u"Ada", u"+44 1")};
    const auto uids = ContactUids(book, {});
    ASSERT_EQ(uids.size(), 4102u);
    const std::string head = "urn:uuid:6b656c76-6f0";
    EXPECT_EQ(uids[0], head + "1-8000-8000-000000000007");
    EXPECT_EQ(uids[1], head + "1-8000-8001-000000000007");
    EXPECT_EQ(uids[4095], head + "1-8000-8fff-000000000007");
    EXPECT_EQ(uids[4096], head + "1-8001-8000-000000000007");
    EXPECT_EQ(uids[4097], head + "1-8001-8001-000000000007");
    EXPECT_EQ(uids[4098], head + "1-8000-8000-000000001234");
    EXPECT_EQ(uids[4099], head + "1-8000-8000-0000ffffffff");
    for (const auto& [at, kind] : {std::pair{4100u, '2'}, std::pair{4101u, '3'}}) {
        EXPECT_EQ(uids[at].substr(0, 33), head + kind + "-8000-8000-") << uids[at];
        EXPECT_EQ(uids[at].size(), 45u);
        EXPECT_EQ(uids[at].find_first_not_of("0123456789abcdef", 33), std::string::npos);
    }
}

}  // namespace
}  // namespace kelvo::contacts_export::testing
