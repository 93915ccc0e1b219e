// A logged-on application's work grouped into few transactions: a walk
// reads what the store holds, in any order of positions; writes reach other
// connections a group at a time and at log off, removals from the end
// too (a run of them whole); a save that changes
// nothing, or one part of a contact, writes nothing else; a new contact's
// save waits for the session's next call to the store.
#include <gtest/gtest.h>

#include <functional>

#include "handheld/core/sqlite.h"
#include "handheld/core/text.h"
#include "handheld/pim/contact_store.h"
#include "handheld/pim/demo_contacts.h"
#include "handheld/pim/outlook.h"
#include "store_test.h"

namespace handheld::pim {
namespace {

using testing::Named;

constexpr std::uint32_t kRingtone = 0x00A8001F;

struct WalkCase {
    const char* name;
    std::vector<std::uint32_t> positions;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class GroupedStoreTest : public testing::StoreTest {};

class GroupedWalkTest : public testing::StoreTest,
                        public ::testing::WithParamInterface<WalkCase> {};

// The walk statement goes on where it stands or starts again where asked,
// and answers every position as a lookup of its own does.
TEST_P(GroupedWalkTest, AnswersEveryPositionAsALookupDoes) {
    auto contacts = DemoContacts();
    ASSERT_TRUE(store_->Append(contacts));
    auto grouped = ContactStore::Open(ContactStore::FileIn(dir_), false);
    grouped->GroupTransactions(16);
    for (const std::uint32_t position : GetParam().positions)
        EXPECT_EQ(grouped->LoadAt(position), store_->LoadAt(position)) << position;
}

std::vector<std::uint32_t> Range(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> positions;
    for (std::uint32_t p = from; from <= to ? p <= to : p >= to; from <= to ? ++p : --p)
        positions.push_back(p);
    return positions;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, GroupedWalkTest,
    ::testing::Values(WalkCase{"ascending_and_past_the_end", Range(1, 130)},
                      WalkCase{"descending", Range(120, 1)},
                      WalkCase{"repeated_and_skipping", {1, 1, 2, 5, 5, 6, 3, 0, 119, 120, 121, 2}},
                      WalkCase{"from_the_middle", Range(60, 80)}),
    [](const ::testing::TestParamInfo<WalkCase>& param) { return param.param.name; });

// Removals of the last contact one after another are done together later;
// whatever comes between (a removal elsewhere, a read, a save, a commit)
// sees the store as if each had been done at once.
TEST_F(GroupedStoreTest, RemovalsFromTheEndLeaveWhatRemovalsOneByOneLeave) {
    auto contacts = DemoContacts();
    ASSERT_GE(contacts.size(), 40u);
    contacts.resize(40);
    ASSERT_TRUE(store_->Append(contacts));
    auto grouped = ContactStore::Open(ContactStore::FileIn(dir_), false);
    grouped->GroupTransactions(8);

    std::vector<ContactRecord> expected(contacts.begin(), contacts.end());
    const auto remove = [&](std::uint32_t position) {
        const bool removed = grouped->RemoveAt(position);
        const bool exists = position >= 1 && position <= expected.size();
        EXPECT_EQ(removed, exists) << position;
        if (exists) expected.erase(expected.begin() + (position - 1));
        EXPECT_TRUE(grouped->CommitIfDue());
    };
    for (std::uint32_t p = 40; p > 34; --p) remove(p);
    remove(36);  // past the end now
    remove(0);
    EXPECT_EQ(grouped->Count(), 34u);
    for (std::uint32_t p = 34; p > 30; --p) remove(p);
    remove(3);  // in the middle, behind held removals
    for (std::uint32_t p = 29; p > 25; --p) remove(p);
    EXPECT_EQ(grouped->LoadAt(25), expected[24]);
    EXPECT_FALSE(grouped->LoadAt(26));
    for (std::uint32_t p = 25; p > 20; --p) remove(p);
    ContactRecord added = contacts[0];
    added.oid = 0;
    ASSERT_TRUE(grouped->Save(added));
    expected.push_back(*grouped->Load(added.oid));
    for (std::uint32_t p = 21; p > 18; --p) remove(p);

    ASSERT_TRUE(grouped->Release());
    std::vector<ContactRecord> stored;
    ASSERT_TRUE(store_->ForEach([&](const ContactRecord& c) { stored.push_back(c); }));
    EXPECT_EQ(stored, expected);
    // No property is left behind without its contact.
    auto db = sql::Database::Open(ContactStore::FileIn(dir_), false);
    sql::Statement orphans(
        *db, "SELECT COUNT(*) FROM property WHERE oid NOT IN (SELECT oid FROM contact)");
    ASSERT_TRUE(orphans.Step());
    EXPECT_EQ(orphans.Int(0), 0);
}

// New contacts go behind the last one, whatever came between them: a
// removal of the last, a commit, another connection's new contact.
TEST_F(GroupedStoreTest, NewContactsTakeThePositionBehindTheLast) {
    auto grouped = ContactStore::Open(ContactStore::FileIn(dir_), false);
    grouped->GroupTransactions(2);
    const auto save = [&](ContactStore& store, const std::u16string& name) {
        ContactRecord record = Named(name, u"");
        ASSERT_TRUE(store.Save(record)) << handheld::ToUtf8(name);
    };
    save(*grouped, u"A");
    save(*grouped, u"B");
    ASSERT_TRUE(grouped->CommitIfDue());
    save(*store_, u"X");
    save(*grouped, u"C");
    ASSERT_TRUE(grouped->RemoveAt(4));
    save(*grouped, u"D");
    save(*grouped, u"E");
    ASSERT_TRUE(grouped->Release());

    std::vector<std::u16string> names;
    for (std::uint32_t p = 1; p <= store_->Count().value_or(0); ++p)
        names.push_back(store_->LoadAt(p)->text(kFirstName).value_or(u"?"));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"B", u"X", u"D", u"E"}));
}

// Another connection sees held removals only once the group commits, and a
// connection that ends without its release loses none of them.
TEST_F(GroupedStoreTest, HeldRemovalsReachOtherConnectionsWithTheirGroup) {
    auto contacts = DemoContacts();
    contacts.resize(20);
    ASSERT_TRUE(store_->Append(contacts));
    {
        auto grouped = ContactStore::Open(ContactStore::FileIn(dir_), false);
        grouped->GroupTransactions(4);
        std::vector<std::uint32_t> seen;
        for (std::uint32_t p = 20; p > 10; --p) {
            ASSERT_TRUE(grouped->CommitIfDue());
            ASSERT_TRUE(grouped->RemoveAt(p));
            seen.push_back(store_->Count().value_or(0));
        }
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{20, 20, 20, 20, 16, 16, 16, 16, 12, 12}));
    }
    EXPECT_EQ(store_->Count(), 10u);
}

// New contacts added in a group wait and are written one to a statement at
// first, then a few dozen; whatever comes between (a read, a removal, a save of a stored
// contact, a commit) finds the store as if each had been written at once,
// and the store ends as a connection saving one by one leaves its own,
// oids and positions included.
TEST_F(GroupedStoreTest, AddedContactsEndAsContactsSavedOneByOne) {
    const auto demo = DemoContacts();
    const auto reference = ContactStore::Open(dir_ / "reference.db", true);
    auto grouped = ContactStore::Open(ContactStore::FileIn(dir_), false);
    ASSERT_TRUE(reference && grouped);
    grouped->GroupTransactions(100);
    for (std::size_t i = 0; i < 700; ++i) {
        ContactRecord record = demo[i % demo.size()];
        record.oid = 0;
        if (i % 3 == 0)
            record.properties[kPropPicture] =
                std::vector<std::uint8_t>(i * 40 % 5000, static_cast<std::uint8_t>(i));
        ContactRecord saved = record;
        ASSERT_TRUE(reference->Save(saved));
        std::int64_t oid = 0;
        ASSERT_TRUE(grouped->Add(std::move(record), oid));
        EXPECT_EQ(oid, saved.oid) << i;
        if (i == 20) {
            EXPECT_EQ(grouped->LoadAt(21), reference->LoadAt(21));
        }
        if (i == 40) {
            ASSERT_TRUE(grouped->RemoveAt(41));
            ASSERT_TRUE(reference->RemoveAt(41));
        }
        if (i == 70) {
            for (ContactStore* store : {grouped.get(), reference.get()}) {
                ContactRecord changed = *store->Load(oid);
                changed.text(kLastName) = u"Changed";
                ASSERT_TRUE(store->Save(changed));
            }
        }
        ASSERT_TRUE(grouped->CommitIfDue());
    }
    ASSERT_TRUE(grouped->Release());
    std::vector<ContactRecord> stored;
    std::vector<ContactRecord> expected;
    ASSERT_TRUE(store_->ForEach([&](const ContactRecord& c) { stored.push_back(c); }));
    ASSERT_TRUE(reference->ForEach([&](const ContactRecord& c) { expected.push_back(c); }));
    EXPECT_EQ(stored.size(), 699u);
    EXPECT_EQ(stored, expected);
}

// A run of removals of the last contact that the caller announces is not
// cut by the group's commits: other connections see every contact until the
// run ends, then none of those it removed; the contacts in front of a run
// that stops short stay as they were.
TEST_F(GroupedStoreTest, AnAnnouncedRunOfRemovalsFromTheEndIsCommittedWhole) {
    auto contacts = DemoContacts();
    contacts.resize(20);
    for (const std::uint32_t kept : {0u, 5u}) {
        SCOPED_TRACE(kept);
        ASSERT_TRUE(store_->Clear());
        ASSERT_TRUE(store_->Append(contacts));
        auto grouped = ContactStore::Open(ContactStore::FileIn(dir_), false);
        grouped->GroupTransactions(4);
        for (std::uint32_t p = 20; p > kept; --p) {
            ASSERT_TRUE(grouped->CommitIfDue(p));
            ASSERT_TRUE(grouped->RemoveAt(p));
            EXPECT_EQ(store_->Count(), 20u) << p;
        }
        ASSERT_TRUE(grouped->CommitIfDue());
        EXPECT_EQ(store_->Count(), kept);
        ContactRecord added = Named(u"After", u"");
        ASSERT_TRUE(grouped->Save(added));
        ASSERT_TRUE(grouped->Release());

        std::vector<ContactRecord> stored;
        ASSERT_TRUE(store_->ForEach([&](const ContactRecord& c) { stored.push_back(c); }));
        std::vector<ContactRecord> expected(contacts.begin(), contacts.begin() + kept);
        expected.push_back(*store_->Load(added.oid));
        EXPECT_EQ(stored, expected);
        auto db = sql::Database::Open(ContactStore::FileIn(dir_), false);
        sql::Statement orphans(
            *db, "SELECT COUNT(*) FROM property WHERE oid NOT IN (SELECT oid FROM contact)");
        ASSERT_TRUE(orphans.Step());
        EXPECT_EQ(orphans.Int(0), 0);
    }
}

// The application over the test handheld, beside the test's own connection.
class GroupedApplicationTest : public testing::ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        Open(IID_Application);
    }
    std::uint32_t Stored() { return store_->Count().value_or(0); }
    void WriteTenWithTheFifthRefused();
    HRESULT AddNamed(const std::u16string& name) {
        std::unique_ptr<ContactItem> item;
        if (items_->Add(item) != S_OK) return E_FAIL;
        item->SetText(kFirstName, name);
        return item->Save();
    }
};

TEST_F(GroupedApplicationTest, WritesReachOtherConnectionsAGroupAtATimeAndAtLogOff) {
    std::vector<std::uint32_t> seen;
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(AddNamed(u"N" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26))), S_OK);
        seen.push_back(Stored());
    }
    // Never a contact half-written, never more than a few hundred behind.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_LE(seen[i], i + 1);
        EXPECT_LT(i + 1 - seen[i], 300u) << i;
    }
    EXPECT_LT(seen.back(), 600u) << "some are still held by the group";
    ASSERT_EQ(app_->Logoff(), S_OK);
    EXPECT_EQ(Stored(), 600u);
}

// A restore empties the store from the end: other connections see it whole
// until the last removal, then empty.
TEST_F(GroupedApplicationTest, RemovalsFromTheEndReachOtherConnectionsAllAtOnce) {
    for (int i = 0; i < 600; ++i) ASSERT_EQ(AddNamed(u"N"), S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(items_->GetCount(count), S_OK);
    ASSERT_EQ(count, 600);
    for (std::int32_t i = count; i >= 1; --i) {
        ASSERT_EQ(items_->Remove(i), S_OK);
        ASSERT_EQ(Stored(), 600u) << i;
    }
    ASSERT_EQ(AddNamed(u"New"), S_OK);
    EXPECT_EQ(Stored(), 0u);
    ASSERT_EQ(app_->Logoff(), S_OK);
    EXPECT_EQ(Stored(), 1u);
}

// A held write the store refuses, or passes over without a word, fails a
// call of the session, log off at the latest, and leaves no contact
// half-written.
TEST_F(GroupedApplicationTest, AWriteTheStoreRefusesFailsTheSession) {
    for (const char* refusal : {"RAISE(ABORT, 'refused')", "RAISE(IGNORE)"}) {
        SCOPED_TRACE(refusal);
        Release();
        ASSERT_TRUE(store_->Clear());
        {
            auto db = sql::Database::Open(ContactStore::FileIn(dir_), false);
            const std::string trigger =
                std::string(
                    "DROP TRIGGER IF EXISTS refuse; CREATE TRIGGER refuse BEFORE INSERT"
                    " ON contact WHEN NEW.pos = 5 BEGIN SELECT ") +
                refusal + "; END";
            ASSERT_TRUE(db && db->Exec(trigger.c_str()));
        }
        Open(IID_Application);
        WriteTenWithTheFifthRefused();
    }
}

void GroupedApplicationTest::WriteTenWithTheFifthRefused() {
    bool failed = false;
    for (int i = 1; i <= 10; ++i) {
        std::unique_ptr<ContactItem> item;
        if (items_->Add(item) != S_OK) {
            failed = true;
            continue;
        }
        std::unique_ptr<ItemProperties> props;
        ASSERT_EQ(item->QueryInterface(IID_ItemProperties, props), S_OK);
        const std::u16string ringtone = u"ring.wav";
        const PropertyValue value{kRingtone, 0, 0, ringtone.c_str()};
        ASSERT_EQ(props->SetProps(0, std::span(&value, 1)), S_OK);
        failed = props->Save() != S_OK || failed;
        ASSERT_EQ(item->SetText(kFirstName, u"N" + handheld::ToUtf16(std::to_string(i))), S_OK);
        failed = item->Save() != S_OK || failed;
    }
    failed = app_->Logoff() != S_OK || failed;
    EXPECT_TRUE(failed);
    ASSERT_TRUE(store_->ForEach([&](const ContactRecord& c) {
        EXPECT_NE(c.text(kFirstName), u"N5");
        EXPECT_EQ(c.properties.size(), 1u) << "whole";
    }));
    EXPECT_LT(Stored(), 10u);
}

// The texts of contacts already written lend their buffers to those set
// next: each contact still reads back with its own texts, longer or
// shorter than the ones before.
TEST_F(GroupedApplicationTest, TextsSetAfterManyContactsAreTheirOwn) {
    const auto nameOf = [](int i) {
        return std::u16string(static_cast<std::size_t>(8 + (i * 37) % 200),
                              static_cast<char16_t>(u'a' + i % 26)) +
               handheld::ToUtf16(std::to_string(i));
    };
    for (int i = 0; i < 600; ++i) {
        std::unique_ptr<ContactItem> item;
        ASSERT_EQ(items_->Add(item), S_OK);
        ASSERT_EQ(item->SetText(kFirstName, nameOf(i)), S_OK);
        ASSERT_EQ(item->SetText(kLastName, nameOf(i + 1)), S_OK);
        ASSERT_EQ(item->SetText(kLastName, nameOf(i + 2)), S_OK);
        ASSERT_EQ(item->Save(), S_OK);
    }
    ASSERT_EQ(app_->Logoff(), S_OK);
    ASSERT_EQ(Stored(), 600u);
    for (std::uint32_t p = 1; p <= 600; ++p) {
        const auto stored = store_->LoadAt(p);
        ASSERT_TRUE(stored.has_value());
        const int i = static_cast<int>(p) - 1;
        EXPECT_EQ(stored->text(kFirstName), nameOf(i)) << p;
        EXPECT_EQ(stored->text(kLastName), nameOf(i + 2)) << p;
    }
}

TEST_F(GroupedApplicationTest, ACountReadsTheStoreAfresh) {
    std::int32_t count = -1;
    ASSERT_EQ(items_->GetCount(count), S_OK);
    EXPECT_EQ(count, 0);
    ContactRecord other = Named(u"Other", u"");
    ASSERT_TRUE(store_->Save(other));
    ASSERT_EQ(items_->GetCount(count), S_OK);
    EXPECT_EQ(count, 1);
    // The application's own held writes are committed by the count.
    ASSERT_EQ(AddNamed(u"Mine"), S_OK);
    ASSERT_EQ(items_->GetCount(count), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Stored(), 2u);
}

// What another connection changed after the item was delivered shows which
// parts a save wrote again.
TEST_F(GroupedApplicationTest, ASaveWritesOnlyWhatChangedSinceTheLast) {
    ContactRecord record = Named(u"Ann", u"Lee");
    record.properties[kRingtone] = std::u16string(u"one.wav");
    ASSERT_TRUE(store_->Save(record));
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Item(1, item), S_OK);
    std::unique_ptr<ItemProperties> props;
    ASSERT_EQ(item->QueryInterface(IID_ItemProperties, props), S_OK);

    ContactRecord elsewhere = *store_->Load(record.oid);
    elsewhere.text(kLastName) = u"Elsewhere";
    elsewhere.properties[kRingtone] = std::u16string(u"two.wav");
    ASSERT_TRUE(store_->Save(elsewhere));

    EXPECT_EQ(item->Save(), S_OK);
    EXPECT_EQ(props->Save(), S_OK);
    ASSERT_EQ(app_->Logoff(), S_OK);
    EXPECT_EQ(store_->Load(record.oid), elsewhere) << "nothing changed, nothing written";

    LogOn();
    ASSERT_EQ(items_->Item(1, item), S_OK);
    ASSERT_EQ(item->QueryInterface(IID_ItemProperties, props), S_OK);
    ContactRecord later = *store_->Load(record.oid);
    later.properties[kRingtone] = std::u16string(u"three.wav");
    ASSERT_TRUE(store_->Save(later));
    ASSERT_EQ(item->SetText(kFirstName, u"Anne"), S_OK);
    EXPECT_EQ(props->Save(), S_OK);
    ASSERT_EQ(app_->Logoff(), S_OK);
    const ContactRecord saved = *store_->Load(record.oid);
    EXPECT_EQ(saved.text(kFirstName), u"Anne");
    EXPECT_EQ(saved.text(kLastName), u"Elsewhere");
    EXPECT_EQ(saved.properties.at(kRingtone), PropertyData(u"three.wav"))
        << "the texts changed, the properties were not written again";
}

// A new contact's save waits for the session's next call to the store, so
// that the save which follows (a restore's texts after its properties)
// joins it; what reaches the store is always what was last saved.
TEST_F(GroupedApplicationTest, ANewContactSavedTwiceIsStoredAsLastSaved) {
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Add(item), S_OK);
    std::unique_ptr<ItemProperties> props;
    ASSERT_EQ(item->QueryInterface(IID_ItemProperties, props), S_OK);
    const std::u16string ringtone = u"one.wav";
    const PropertyValue value{kRingtone, 0, 0, ringtone.c_str()};
    ASSERT_EQ(props->SetProps(0, std::span(&value, 1)), S_OK);
    ASSERT_EQ(props->Save(), S_OK);
    ASSERT_EQ(item->SetText(kFirstName, u"Ann"), S_OK);
    ASSERT_EQ(item->SetDate(1, 36526.0), S_OK);
    ASSERT_EQ(item->Save(), S_OK);
    ASSERT_EQ(app_->Logoff(), S_OK);

    ASSERT_EQ(Stored(), 1u);
    ContactRecord expected = Named(u"Ann", u"");
    expected.dates[0] = 36526.0;
    expected.properties[kRingtone] = ringtone;
    NormaliseForSave(expected);
    ContactRecord stored = *store_->LoadAt(1);
    expected.oid = stored.oid;
    EXPECT_EQ(stored, expected);
}

// Whatever part of a new contact changes after its first save (a text, a
// date, a property text, a stream), the store gets the contact as first
// saved until the next save, then as saved last.
TEST_F(GroupedApplicationTest, ChangesAfterASaveReachTheStoreOnlyWithTheNextSave) {
    const auto props = [](ContactItem& item) {
        std::unique_ptr<ItemProperties> properties;
        EXPECT_EQ(item.QueryInterface(IID_ItemProperties, properties), S_OK);
        return properties;
    };
    const auto setRingtone = [&](ContactItem& item, const std::u16string& name) {
        const PropertyValue value{kRingtone, 0, 0, name.c_str()};
        return props(item)->SetProps(0, {&value, 1});
    };
    const auto setPicture = [&](ContactItem& item, std::vector<std::uint8_t> bytes) {
        std::unique_ptr<Stream> stream;
        auto properties = props(item);
        if (properties->OpenProperty(kPropPicture, kAccessReadWrite, stream) != S_OK) return E_FAIL;
        std::uint32_t written = 0;
        if (stream->SetSize(bytes.size()) != S_OK || stream->Write(bytes, &written) != S_OK)
            return E_FAIL;
        return stream->Commit(0);
    };
    struct Case {
        const char* what;
        std::function<HRESULT(ContactItem&)> change;
        std::function<void(ContactRecord&)> changed;  // the same change, to the record
    };
    const Case cases[] = {
        {"a text", [](ContactItem& item) { return item.SetText(kFirstName, u"Bea"); },
         [](ContactRecord& r) { r.text(kFirstName) = u"Bea"; }},
        {"a date", [](ContactItem& item) { return item.SetDate(2, 31000.5); },
         [](ContactRecord& r) { r.dates[1] = 31000.5; }},
        {"a property text", [&](ContactItem& item) { return setRingtone(item, u"Ring.wav"); },
         [](ContactRecord& r) { r.properties[kRingtone] = std::u16string(u"Ring.wav"); }},
        {"a stream",
         [&](ContactItem& item) {
             return setPicture(item, {9, 8});
         },
         [](ContactRecord& r) {
             r.properties[kPropPicture] = std::vector<std::uint8_t>{9, 8};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Release();
        ASSERT_TRUE(store_->Clear());
        Open(IID_Application);
        ContactRecord first = Named(u"Ann", u"Lee");
        first.dates[1] = 30000.0;
        first.properties[kRingtone] = std::u16string(u"Beep.wav");
        first.properties[kPropPicture] = std::vector<std::uint8_t>{1, 2, 3};
        NormaliseForSave(first);

        std::unique_ptr<ContactItem> item;
        ASSERT_EQ(items_->Add(item), S_OK);
        ASSERT_EQ(setRingtone(*item, u"Beep.wav"), S_OK);
        ASSERT_EQ(setPicture(*item, {1, 2, 3}), S_OK);
        ASSERT_EQ(item->SetText(kFirstName, u"Ann"), S_OK);
        ASSERT_EQ(item->SetText(kLastName, u"Lee"), S_OK);
        ASSERT_EQ(item->SetDate(2, 30000.0), S_OK);
        ASSERT_EQ(item->Save(), S_OK);
        ASSERT_EQ(c.change(*item), S_OK);
        std::int32_t count = 0;
        ASSERT_EQ(items_->GetCount(count), S_OK);  // commits what the session holds
        EXPECT_EQ(count, 1);
        auto stored = store_->LoadAt(1);
        ASSERT_TRUE(stored.has_value());
        first.oid = stored->oid;
        EXPECT_EQ(*stored, first) << "as first saved";

        ASSERT_EQ(item->Save(), S_OK);
        ASSERT_EQ(app_->Logoff(), S_OK);
        ASSERT_EQ(Stored(), 1u);
        c.changed(first);
        EXPECT_EQ(store_->LoadAt(1), first) << "as saved last";
    }
}

TEST_F(GroupedApplicationTest, ASavedNewContactHasTheOidTheStoreGaveIt) {
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Add(item), S_OK);
    ASSERT_EQ(item->SetText(kFirstName, u"Ann"), S_OK);
    ASSERT_EQ(item->Save(), S_OK);
    std::int32_t oid = 0;
    ASSERT_EQ(item->GetOid(oid), S_OK);
    EXPECT_NE(oid, 0);
    ASSERT_EQ(item->SetText(kLastName, u"Lee"), S_OK);
    ASSERT_EQ(item->Save(), S_OK);
    ASSERT_EQ(app_->Logoff(), S_OK);

    ASSERT_EQ(Stored(), 1u);
    const ContactRecord stored = *store_->LoadAt(1);
    EXPECT_EQ(stored.oid, oid);
    EXPECT_EQ(stored.text(kLastName), u"Lee");
}

}  // namespace
}  // namespace handheld::pim
