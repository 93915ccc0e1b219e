/*
 * Drives a ContactStore on a real database file and checks what it reads back: field values,
 * contact order, the derived FileAs text, and what is left on disk after closing. The store tests
 * share the open store_ and the directory dir_ from their fixture; they write through store_, then
 * read by oid, by 1-based position or by a full walk. Some tests close store_ or open further
 * stores on the same file, so the order of closing, copying and reopening matters there. The final
 * test needs no store and checks the lookup of field names and property ids.
 */
#include "handheld/pim/contact_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "store_test.h"

namespace handheld::pim {
namespace {

using testing::Named;

class ContactStoreTest : public testing::StoreTest {
protected:
    // Collects the first names in the order ForEach visits the contacts. A failed walk is reported
    // as a test failure, but the names gathered so far are still returned.
    std::vector<std::u16string> FirstNamesInOrder() {
        std::vector<std::u16string> names;
        EXPECT_TRUE(store_->ForEach([&](const ContactRecord& record) {
            // A contact without a first name still takes a place in the list, as "?", so the
            // length and the positions stay comparable.
            names.push_back(record.text(kFirstName).value_or(u"?"));
        }));
        return names;
    }
};

TEST_F(ContactStoreTest, SavedContactReadsBackExactly) {
    ContactRecord record;
    // Field k gets 't' followed by k times 'x': field 1 is "tx", field 2 is "txx". The lengths all
    // differ, so two swapped columns would break the comparison below.
    for (std::size_t k = 1; k <= kTextCount; ++k) {
        std::u16string text(k + 1, u'x');
        text[0] = u't';
        record.text(k) = text;
    }
    record.text(kFirstName) = u"Ελένη";
    record.text(kLastName) = u"Παπαδοπούλου";
    record.text(kBody) =
        std::u16string(u"line\r\n") + char16_t{0xD800};  // a lone surrogate survives
    // 0.1 + 0.2 is 0.30000000000000004 as a double; storing it rounded to 15 digits would give 0.3
    // and fail the exact comparison.
    record.dates = {36526.5, 0.1 + 0.2};
    record.properties[0x00A8001F] = std::u16string(u"ring.wav");
    record.properties[0x0086001F] = std::u16string();  // present but empty
    // The zero byte in the middle shows that the data is kept by its length and not cut off as a C
    // string would be.
    record.properties[kPropPicture] = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0, 255};

    ASSERT_TRUE(store_->Save(record));
    // Save writes the new contact's oid into the record passed to it, and Load needs that oid.
    ASSERT_NE(record.oid, 0);

    const auto loaded = store_->Load(record.oid);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, record);
    // The same contact is read by its place in the order: it is the only one, so it is at position
    // 1.
    const auto byPosition = store_->LoadAt(1);
    ASSERT_TRUE(byPosition.has_value());
    EXPECT_EQ(*byPosition, record);
}

TEST_F(ContactStoreTest, AbsentDatesAndTextsStayAbsent) {
    ContactRecord record = Named(u"Ann", u"");
    record.text(kCompanyName) = u"";  // empty is no text
    ASSERT_TRUE(store_->Save(record));
    const auto loaded = store_->LoadAt(1);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->dates[0], kNoDate);
    EXPECT_EQ(loaded->dates[1], kNoDate);
    EXPECT_FALSE(loaded->text(kCompanyName).has_value());
    EXPECT_FALSE(loaded->text(kBody).has_value());
    EXPECT_TRUE(loaded->properties.empty());
}

// A null pointer leaves the field unset, while an empty string sets it to an empty text; the cases
// need both.
struct FileAsCase {
    const char16_t* first;
    const char16_t* middle;
    const char16_t* last;
    const char16_t* company;
    const char16_t* given;     // FileAs set by the caller, or null
    const char16_t* expected;  // null: no FileAs
};

// UTF-8 of a BMP-only text.
std::string Utf8(const char16_t* text) {
    std::string out;
    for (; *text != 0; ++text) {
        const auto c = static_cast<std::uint32_t>(*text);
        // One, two or three bytes, by size. U+0395 takes the second branch: 0xC0 | 0x0E is 0xCE
        // and 0x80 | 0x15 is 0x95.
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// GoogleTest finds this by argument-dependent lookup and uses it to describe a parameter. The
// first case prints as "first=John last=Smith"; without it the output would show raw bytes.
void PrintTo(const FileAsCase& c, std::ostream* os) {
    std::string out;
    const auto add = [&out](const char* key, const char16_t* text) {
        if (text == nullptr) return;
        if (!out.empty()) out += ' ';
        out += key;
        out += '=';
        out += *text == 0 ? std::string("(empty)") : Utf8(text);
    };
    add("first", c.first);
    add("middle", c.middle);
    add("last", c.last);
    add("company", c.company);
    add("fileAs", c.given);
    *os << (out.empty() ? std::string("no names") : out);
}

class FileAsTest : public ContactStoreTest, public ::testing::WithParamInterface<FileAsCase> {};

// Saves one combination of names and compares the FileAs read back from the store, not the one in
// the record that was passed in.
TEST_P(FileAsTest, FilledFromNamesWhenMissing) {
    const FileAsCase& c = GetParam();
    ContactRecord record;
    const auto set = [&](std::size_t field, const char16_t* text) {
        if (text != nullptr) record.text(field) = std::u16string(text);
    };
    set(kFirstName, c.first);
    set(kMiddleName, c.middle);
    set(kLastName, c.last);
    set(kCompanyName, c.company);
    set(kFileAs, c.given);
    ASSERT_TRUE(store_->Save(record));
    const auto loaded = store_->Load(record.oid);
    ASSERT_TRUE(loaded.has_value());
    if (c.expected == nullptr) {
        EXPECT_FALSE(loaded->text(kFileAs).has_value());
    } else {
        // An optional compared with a string is unequal when it is empty, so a missing FileAs
        // fails here without being dereferenced.
        EXPECT_EQ(loaded->text(kFileAs), std::u16string(c.expected));
    }
}

// With both names the result is "Last, First", and a middle name follows the first. The company
// counts only when there are no names: "Acme" is ignored in the second case. An empty FileAs is
// filled like a missing one, but "Boss" is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileAsTest,
    ::testing::Values(FileAsCase{u"John", nullptr, u"Smith", nullptr, nullptr, u"Smith, John"},
                      FileAsCase{u"John", u"Q", u"Smith", u"Acme", nullptr, u"Smith, John Q"},
                      FileAsCase{nullptr, nullptr, u"Smith", nullptr, nullptr, u"Smith"},
                      FileAsCase{u"Иван", nullptr, nullptr, nullptr, nullptr, u"Иван"},
                      FileAsCase{nullptr, nullptr, nullptr, u"Acme Ltd", nullptr, u"Acme Ltd"},
                      FileAsCase{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
                      FileAsCase{u"John", nullptr, u"Smith", nullptr, u"", u"Smith, John"},
                      FileAsCase{u"John", nullptr, u"Smith", nullptr, u"Boss", u"Boss"}));

// Each position refers to the list as the earlier removals left it. With {3, 3}, C goes first, D
// moves up to position 3 and goes next, leaving A, B, E.
struct RemoveCase {
    std::vector<std::uint32_t> removals;  // positions, applied in order
    std::vector<std::u16string> remaining;
};

void PrintTo(const RemoveCase& c, std::ostream* os) {
    *os << "remove";
    for (const std::uint32_t position : c.removals) *os << ' ' << position;
}

class RemoveTest : public ContactStoreTest, public ::testing::WithParamInterface<RemoveCase> {};

// Starts from A to E at positions 1 to 5, then checks the remaining order twice: by a full walk
// and by asking for each position.
TEST_P(RemoveTest, PositionsCloseUpBehindARemovedContact) {
    std::vector<ContactRecord> records;
    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) records.push_back(Named(name, u""));
    ASSERT_TRUE(store_->Append(records));
    for (const std::uint32_t position : GetParam().removals)
        ASSERT_TRUE(store_->RemoveAt(position));
    EXPECT_EQ(FirstNamesInOrder(), GetParam().remaining);
    // Every position from 1 to the count answers, the next one does not.
    const auto count = store_->Count();
    // The count is dereferenced below, so a failed count has to end the test here.
    ASSERT_TRUE(count.has_value());
    for (std::uint32_t p = 1; p <= *count; ++p) {
        const auto at = store_->LoadAt(p);
        ASSERT_TRUE(at.has_value()) << p;
        EXPECT_EQ(at->text(kFirstName), GetParam().remaining[p - 1]);
    }
    // When everything was removed the loop above does not run, and this line alone checks that
    // position 1 is empty.
    EXPECT_FALSE(store_->LoadAt(*count + 1).has_value());
}

// The cases cover the last, the first and a middle position, emptying the store from the end, and
// a mix: {2, 1, 1} removes B, then A, then C.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveTest,
                         ::testing::Values(RemoveCase{{5}, {u"A", u"B", u"C", u"D"}},
                                           RemoveCase{{1}, {u"B", u"C", u"D", u"E"}},
                                           RemoveCase{{3, 3}, {u"A", u"B", u"E"}},
                                           RemoveCase{{5, 4, 3, 2, 1}, {}},
                                           RemoveCase{{2, 1, 1}, {u"D", u"E"}}));

// With two contacts the valid positions are 1 and 2, so 0 and 3 are the nearest invalid ones on
// either side.
TEST_F(ContactStoreTest, RemovingAMissingPositionFailsAndChangesNothing) {
    std::vector<ContactRecord> records{Named(u"A", u""), Named(u"B", u"")};
    ASSERT_TRUE(store_->Append(records));
    EXPECT_FALSE(store_->RemoveAt(0));
    EXPECT_FALSE(store_->RemoveAt(3));
    EXPECT_EQ(FirstNamesInOrder(), (std::vector<std::u16string>{u"A", u"B"}));
}

// The record keeps its oid from the first save, so the second one addresses a contact that is
// gone. It must fail and not insert the contact again, which the count of 0 confirms.
TEST_F(ContactStoreTest, SaveOfARemovedContactFails) {
    ContactRecord record = Named(u"A", u"");
    ASSERT_TRUE(store_->Save(record));
    ASSERT_TRUE(store_->RemoveAt(1));
    EXPECT_FALSE(store_->Save(record));
    EXPECT_EQ(store_->Count(), 0u);
}

// D must come after C and not take the place that B left, since callers address contacts by
// position.
TEST_F(ContactStoreTest, AppendsAfterRemovalsKeepOrder) {
    std::vector<ContactRecord> records{Named(u"A", u""), Named(u"B", u""), Named(u"C", u"")};
    ASSERT_TRUE(store_->Append(records));
    ASSERT_TRUE(store_->RemoveAt(2));
    ContactRecord d = Named(u"D", u"");
    ASSERT_TRUE(store_->Save(d));
    EXPECT_EQ(FirstNamesInOrder(), (std::vector<std::u16string>{u"A", u"C", u"D"}));
}

// Checks both directions between two open connections: the second reads what the first saved, and
// the first then sees that the second cleared the store.
TEST_F(ContactStoreTest, ASecondConnectionSeesTheSameContacts) {
    ContactRecord record = Named(u"Zoë", u"Ångström");
    ASSERT_TRUE(store_->Save(record));
    auto other = ContactStore::Open(ContactStore::FileIn(dir_), false);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Count(), 1u);
    EXPECT_EQ(other->LoadAt(1), record);
    ASSERT_TRUE(other->Clear());
    EXPECT_EQ(store_->Count(), 0u);
}

// The log file stays when the store closes, but what it held is in the
// database file by then: the file alone holds every contact.
TEST_F(ContactStoreTest, AClosedStoreKeepsItsLogFileAndItsFileHoldsEveryContact) {
    const auto file = ContactStore::FileIn(dir_);
    auto log = file;
    // On a path, += extends the file name itself, whereas / would name an entry below it.
    log += "-wal";
    // The second round writes through a reopened store whose log file already exists, and its copy
    // is read at position 2.
    for (const char16_t* name : {u"Ana", u"Ben"}) {
        ContactRecord record = Named(name, u"");
        ASSERT_TRUE(store_->Save(record));
        // The store must be closed before the file is copied, because a saved contact may still be
        // only in the log until then.
        store_.reset();
        EXPECT_TRUE(std::filesystem::exists(log)) << "closing keeps the log";
        const auto alone = dir_ / "alone.db";
        // copy_file throws when the target exists, so the copy from the first round has to go.
        // Removing a file that is not there is no error.
        std::filesystem::remove(alone);
        std::filesystem::copy_file(file, alone);
        auto copy = ContactStore::Open(alone, false);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->LoadAt(copy->Count().value_or(0)), record);
        store_ = ContactStore::Open(file, false);
        ASSERT_NE(store_, nullptr);
    }
    EXPECT_EQ(FirstNamesInOrder(), (std::vector<std::u16string>{u"Ana", u"Ben"}));
}

// A store that only read copies nothing into the database file as it
// closes (and so syncs nothing): the log stays for the next writer.
TEST_F(ContactStoreTest, AStoreThatOnlyReadLeavesTheDatabaseFileAsItWas) {
    ContactRecord record = Named(u"Ana", u"");
    ASSERT_TRUE(store_->Save(record));
    store_.reset();
    const auto file = ContactStore::FileIn(dir_);
    // Taken only after the writing store has closed, so that what its closing copies into the file
    // does not count as a change.
    const auto written = std::filesystem::last_write_time(file);
    // Each reader closes at the end of its round, so the second one opens the files as the first
    // left them.
    for (int reader = 0; reader < 2; ++reader) {
        auto store = ContactStore::Open(file, false);
        ASSERT_NE(store, nullptr);
        // The same grouping that Logon applies, so the readers here work as a logged-on session
        // does.
        store->GroupTransactions(256);
        EXPECT_EQ(store->LoadAt(1), record);
    }
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
    store_ = ContactStore::Open(file, false);
    ASSERT_NE(store_, nullptr);
    EXPECT_EQ(store_->LoadAt(1), record);
}

// A failed open must return null, give a reason in the optional error text, and leave no new file
// behind.
TEST_F(ContactStoreTest, OpeningAMissingStoreWithoutCreateFails) {
    std::string error;
    EXPECT_EQ(ContactStore::Open(dir_ / "none.db", false, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_ / "none.db"));
}

TEST(ContactFields, NamesAndIdentifiersResolve) {
    // Field numbers start at 1 and the name table at 0: FileAs is field 25, so its name is at
    // index 24.
    EXPECT_EQ(kTextNames[kFileAs - 1], "FileAs");
    EXPECT_EQ(TextFieldByName("FileAs"), 25u);
    // The lookup ignores case.
    EXPECT_EQ(TextFieldByName("lastname"), std::optional<std::size_t>(kLastName));
    EXPECT_EQ(TextFieldByName("NoSuchField"), std::nullopt);
    EXPECT_EQ(ExtendedPropertyByName("Picture"), kPropPicture);
    EXPECT_EQ(ExtendedPropertyByName("0x00A9001F"), 0x00A9001Fu);
    // A hexadecimal id with seven digits is refused, while the one with eight digits above is
    // accepted.
    EXPECT_EQ(ExtendedPropertyByName("0x00A9001"), std::nullopt);
    EXPECT_EQ(FormatPropertyId(0x00A8001F), "0x00A8001F");
    // Every name is distinct, so FIELD=VALUE and JSON keys are unambiguous.
    for (std::size_t i = 0; i < kTextCount; ++i) {
        // If two fields shared a name, the lookup could give only one of their numbers, and the
        // comparison for the other would fail.
        EXPECT_EQ(TextFieldByName(kTextNames[i]), i + 1) << kTextNames[i];
    }
}

}  // namespace
}  // namespace handheld::pim
