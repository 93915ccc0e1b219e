/*
 * Drives the contact object model from creation and log-on through folder, collection and items
 * down to single properties and streams, over a contact store on disk in a temporary handheld.
 * Tests prepare and check contacts through store_, a connection separate from the application's,
 * so they can tell what was saved from what an item merely holds. Faults set by name on the
 * handheld make chosen calls fail, and the fixture compares the number of live model objects
 * before and after each test. Checks of the form "less than 0" accept whichever failure comes
 * back, because a failing HRESULT has its top bit set and is therefore negative.
 */
#include "handheld/pim/outlook.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "handheld/pim/pim_faults.h"
#include "store_test.h"

namespace handheld::pim {
namespace {

using testing::Named;

// A text property used throughout as the ordinary case: SetProps and GetProps accept it, while
// OpenProperty refuses it because it is no stream.
constexpr std::uint32_t kRingtone = 0x00A8001F;

// An application logged on to the test handheld's store, with its folder
// and collection.
class OutlookTest : public testing::ApplicationTest {
protected:
    // The baseline is taken once the store is open but before an application exists, so what the
    // store itself may hold does not count as a leak.
    void SetUp() override {
        StoreTest::SetUp();
        baseline_ = LiveObjectCount();
    }

    void TearDown() override {
        // The application, folder and collection must go before the count is compared, or they
        // would be reported as leaks themselves. Items, properties and streams are locals of the
        // test body and are already gone by now.
        Release();
        EXPECT_EQ(LiveObjectCount(), baseline_) << "objects of the model were not released";
        StoreTest::TearDown();
    }

    // Writes through the test's own store connection in one Append, without needing an
    // application. Numbering starts at 1 so that names match collection positions: Fill(3) stores
    // N1, N2 and N3, and Item(2) is N2.
    void Fill(std::size_t count) {
        std::vector<ContactRecord> records;
        for (std::size_t i = 1; i <= count; ++i) records.push_back(Named(FirstNameOf(i), u""));
        ASSERT_TRUE(store_->Append(records));
    }

    // "N1", "N2", ...: the first name Fill gives the i-th contact.
    static std::u16string FirstNameOf(std::size_t i) {
        std::u16string out = u"N";
        // The decimal digits are plain ASCII, so widening each char to char16_t gives the right
        // character.
        for (const char c : std::to_string(i)) out.push_back(static_cast<char16_t>(c));
        return out;
    }

    // A failed query is recorded without ending the test, and the result is then null; a caller
    // that expects faults has to check it before use.
    std::unique_ptr<ItemProperties> PropsOf(ContactItem& item) {
        std::unique_ptr<ItemProperties> props;
        EXPECT_EQ(item.QueryInterface(IID_ItemProperties, props), S_OK);
        return props;
    }

    // The two-call get-properties of the agent; empty when absent.
    std::optional<std::u16string> ReadTextProperty(ItemProperties& props, std::uint32_t id) {
        const std::uint32_t ids[] = {id};
        std::uint32_t size = 0;
        // The empty buffer makes this the sizing call: it has to fail with exactly this code and
        // still report the bytes needed. Even an absent property needs room for its PropertyValue
        // entry.
        EXPECT_EQ(props.GetProps(ids, 0, {}, size), E_INSUFFICIENT_BUFFER);
        EXPECT_GE(size, sizeof(PropertyValue));
        // The 16 spare bytes show that a buffer larger than the reported size is accepted as well.
        std::vector<std::uint8_t> buffer(size + 16, 0);
        EXPECT_EQ(props.GetProps(ids, 0, buffer, size), S_OK);
        const PropertyValue value = PropertyValueAt(buffer, 0);
        EXPECT_EQ(value.propId, id);
        // A null text means absent, which is kept apart from a present but empty text; the latter
        // comes back as an empty string and not as nullopt.
        if (value.text == nullptr) return std::nullopt;
        // The text lies inside the caller's buffer.
        const auto* at = reinterpret_cast<const std::uint8_t*>(value.text);
        EXPECT_TRUE(at >= buffer.data() && at < buffer.data() + buffer.size());
        // The copy is needed because the text points into the local buffer, which is freed on
        // return.
        return std::u16string(value.text);
    }

    std::size_t baseline_ = 0;
};

struct CreateCase {
    Guid clsid;
    Guid iid;
    HRESULT expected;
};

// Gives failure messages a readable name for the identifiers used in the cases; another one falls
// back to its formatted digits.
std::string GuidName(const Guid& guid) {
    if (guid == CLSID_Application) return "CLSID_Application";
    if (guid == IID_Application) return "IID_Application";
    if (guid == IID_Application2) return "IID_Application2";
    if (guid == IID_Items2) return "IID_Items2";
    return FormatGuid(guid);
}

// GoogleTest finds this function by argument-dependent lookup and uses it to print the parameter;
// without it a failing case would be shown as raw bytes.
void PrintTo(const CreateCase& c, std::ostream* os) {
    *os << GuidName(c.clsid) << ' ' << GuidName(c.iid);
}

class CreateTest : public OutlookTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(CreateTest, ClassAndInterfaceDecide) {
    // Calls CreateApplication directly because Open asserts success, while half of these cases
    // must fail.
    EXPECT_EQ(CreateApplication(*handheld_, GetParam().clsid, GetParam().iid, app_),
              GetParam().expected);
    // The pointer must be set exactly when the call succeeds, so a refused interface may not leave
    // an object behind.
    EXPECT_EQ(app_ != nullptr, GetParam().expected == S_OK);
}

// The third case names a known class with an interface it lacks, and the fourth a valid identifier
// that is no class at all. The two must fail with different codes.
INSTANTIATE_TEST_SUITE_P(Cases, CreateTest,
                         ::testing::Values(CreateCase{CLSID_Application, IID_Application, S_OK},
                                           CreateCase{CLSID_Application, IID_Application2, S_OK},
                                           CreateCase{CLSID_Application, IID_Items2, E_NOINTERFACE},
                                           CreateCase{IID_Application, IID_Application,
                                                      REGDB_E_CLASSNOTREG}));

// Checks the lookup by name and both directions of the text form, formatting and parsing, against
// literal identifiers, so that a changed constant is noticed.
TEST_F(OutlookTest, ProgIdNamesTheApplicationClass) {
    Guid clsid;
    ASSERT_EQ(ClsidFromProgId(*handheld_, u"PocketOutlook.Application", clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Application);
    EXPECT_EQ(FormatGuid(clsid), "{05058F23-20BE-11D2-8F18-0000F87A4335}");
    EXPECT_EQ(ParseGuid("{AF7D0DC7-3D35-424B-AA60-27A38B8B629E}"), IID_Application2);
    EXPECT_LT(ClsidFromProgId(*handheld_, u"Pocket.Other", clsid), 0);
}

TEST_F(OutlookTest, AHandheldWithoutAStoreCannotCreateTheApplication) {
    // The test closes its own connection before deleting the file, so that creation finds no store
    // at all. TearDown copes with the null store_ and app_ left here.
    store_.reset();
    std::filesystem::remove(ContactStore::FileIn(dir_));
    EXPECT_LT(CreateApplication(*handheld_, CLSID_Application, IID_Application, app_), 0);
    EXPECT_EQ(app_, nullptr);
}

TEST_F(OutlookTest, FolderNeedsALogOnAndTheContactsKind) {
    ASSERT_EQ(CreateApplication(*handheld_, CLSID_Application, IID_Application, app_), S_OK);
    // The same request succeeds at the end of the test, so the missing log-on is the sole reason
    // for this failure.
    EXPECT_LT(app_->GetDefaultFolder(kFolderContacts, folder_), 0);
    ASSERT_EQ(app_->Logon(0), S_OK);
    EXPECT_LT(app_->GetDefaultFolder(9, folder_), 0);
    // Both refusals must have left the output null, which is checked before the successful call
    // fills it.
    EXPECT_EQ(folder_, nullptr);
    EXPECT_EQ(app_->GetDefaultFolder(kFolderContacts, folder_), S_OK);
}

TEST_F(OutlookTest, ItemsWalkInStoreOrderFromOne) {
    Fill(5);
    Open();
    std::int32_t count = 0;
    ASSERT_EQ(items_->GetCount(count), S_OK);
    ASSERT_EQ(count, 5);
    for (std::int32_t i = 1; i <= count; ++i) {
        std::unique_ptr<ContactItem> item;
        ASSERT_EQ(items_->Item(i, item), S_OK);
        SysString first;
        ASSERT_EQ(item->GetText(kFirstName, first), S_OK);
        // Position i must deliver the i-th contact filled in, so Item(3) has to read N3; this pins
        // both the base of 1 and the order.
        EXPECT_EQ(first.view(), FirstNameOf(static_cast<std::size_t>(i)));
        std::int32_t oid = 0;
        EXPECT_EQ(item->GetOid(oid), S_OK);
        // Zero is the identifier of an item that was never saved, so a stored one may not have it.
        EXPECT_NE(oid, 0);
    }
    // With five contacts the valid positions are 1 to 5; these are the value just below, a
    // negative one and the value just above.
    for (const std::int32_t outside : {0, -1, 6}) {
        std::unique_ptr<ContactItem> item;
        EXPECT_LT(items_->Item(outside, item), 0) << outside;
        EXPECT_EQ(item, nullptr);
    }
}

TEST_F(OutlookTest, AbsentTextsAndDatesReadAsNullAndNoDate) {
    Fill(1);
    Open();
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Item(1, item), S_OK);
    // Starts with a text so that the null seen below must have been written by GetText and cannot
    // be left over from construction.
    SysString text(u"stale");
    ASSERT_EQ(item->GetText(kBody, text), S_OK);
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(text.c_str(), nullptr);
    double date = 0;
    ASSERT_EQ(item->GetDate(1, date), S_OK);
    EXPECT_EQ(date, kNoDate);
    // Text numbers run from 1 to kTextCount, and both neighbours of that range are refused. Fill
    // sets just a first name, so the body read above is absent but its number is valid.
    EXPECT_LT(item->GetText(0, text), 0);
    EXPECT_LT(item->GetText(kTextCount + 1, text), 0);
    EXPECT_LT(item->GetDate(3, date), 0);
}

// The restore's order of use: add, properties and streams, texts, the file
// name last, save.
TEST_F(OutlookTest, RestoredContactKeepsEverythingWritten) {
    Open();
    // A second interface on the same collection: what is added through restore is later read back
    // through items_.
    std::unique_ptr<ItemCollection> restore;
    ASSERT_EQ(items_->QueryInterface(IID_Items2, restore), S_OK);
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(restore->Add(item), S_OK);
    ASSERT_NE(item, nullptr);

    // The zero byte before the last one would cut the data short if it were handled as a string
    // somewhere on the way.
    const std::vector<std::uint8_t> picture{0x89, 'P', 'N', 'G', 1, 2, 3, 0, 4};
    {
        auto props = PropsOf(*item);
        // The property value carries only a pointer, so this string has to outlive the SetProps
        // call.
        const std::u16string ringtone = u"Beep.wav";
        const PropertyValue value{kRingtone, 0, 0, ringtone.c_str()};
        ASSERT_EQ(props->SetProps(0, {&value, 1}), S_OK);
        std::unique_ptr<Stream> stream;
        ASSERT_EQ(props->OpenProperty(kPropPicture, kAccessReadWrite, stream), S_OK);
        // Setting the size must leave the position at the start. If it moved to the end, the nine
        // bytes would be written after nine others and the size read back below would be 18.
        ASSERT_EQ(stream->SetSize(picture.size()), S_OK);
        std::uint32_t written = 0;
        ASSERT_EQ(stream->Write(picture, &written), S_OK);
        EXPECT_EQ(written, picture.size());
        // Commit has to come before the stream is released, since releasing it alone drops the
        // writes.
        ASSERT_EQ(stream->Commit(0), S_OK);
        stream.reset();
        // Stores the new item for the first time; the later Save of the item itself must update
        // that contact and not add another.
        ASSERT_EQ(props->Save(), S_OK);
    }
    // A quarter is exact in binary, so the value read back can be compared with plain equality.
    ASSERT_EQ(item->SetDate(1, 30000.25), S_OK);
    ASSERT_EQ(item->SetText(kFirstName, u"Мария"), S_OK);
    ASSERT_EQ(item->SetText(kLastName, u"Иванова"), S_OK);
    // Set after both name fields and read back below, which shows that an explicit file-as name is
    // kept over one formed from the names.
    ASSERT_EQ(item->SetText(kFileAs, u"Маша"), S_OK);
    ASSERT_EQ(item->Save(), S_OK);
    // Released before reading back, so that the values below come from a freshly fetched item.
    item.reset();

    std::int32_t count = 0;
    ASSERT_EQ(restore->GetCount(count), S_OK);
    ASSERT_EQ(count, 1);  // saved twice, still one contact

    std::unique_ptr<ContactItem> back;
    ASSERT_EQ(items_->Item(1, back), S_OK);
    SysString fileAs;
    ASSERT_EQ(back->GetText(kFileAs, fileAs), S_OK);
    EXPECT_EQ(fileAs.view(), u"Маша");
    double date = 0;
    ASSERT_EQ(back->GetDate(1, date), S_OK);
    EXPECT_EQ(date, 30000.25);
    auto props = PropsOf(*back);
    EXPECT_EQ(ReadTextProperty(*props, kRingtone), u"Beep.wav");

    // The backup's stream reading: size from the end, back to the start, read.
    std::unique_ptr<Stream> stream;
    ASSERT_EQ(props->OpenProperty(kPropPicture, kAccessRead, stream), S_OK);
    std::uint64_t end = 0;
    ASSERT_EQ(stream->Seek(0, kSeekEnd, &end), S_OK);
    ASSERT_EQ(end, picture.size());
    ASSERT_EQ(stream->Seek(0, kSeekSet, nullptr), S_OK);
    // Four bytes longer than the stream and filled with 0xEE: Read must stop at the end and report
    // 9 of the 13 bytes, and the buffer is then cut to that number.
    std::vector<std::uint8_t> read(end + 4, 0xEE);
    std::uint32_t got = 0;
    ASSERT_EQ(stream->Read(read, &got), S_OK);
    ASSERT_EQ(got, picture.size());
    read.resize(got);
    EXPECT_EQ(read, picture);
    std::uint32_t written = 0;
    EXPECT_LT(stream->Write(picture, &written), 0) << "a stream opened for reading took a write";
}

TEST_F(OutlookTest, ANewItemJoinsTheStoreOnlyWhenSaved) {
    Fill(2);
    Open();
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Add(item), S_OK);
    std::int32_t count = 0;
    ASSERT_EQ(items_->GetCount(count), S_OK);
    EXPECT_EQ(count, 2);
    // Starts at -1 so that the 0 expected for an unsaved item must have been written by GetOid.
    std::int32_t oid = -1;
    ASSERT_EQ(item->GetOid(oid), S_OK);
    EXPECT_EQ(oid, 0);
    // Sets only the last name and leaves the file-as name to be filled in by the save.
    ASSERT_EQ(item->SetText(kLastName, u"Last"), S_OK);
    ASSERT_EQ(item->Save(), S_OK);
    ASSERT_EQ(items_->GetCount(count), S_OK);
    EXPECT_EQ(count, 3);
    std::unique_ptr<ContactItem> third;
    ASSERT_EQ(items_->Item(3, third), S_OK);
    SysString fileAs;
    ASSERT_EQ(third->GetText(kFileAs, fileAs), S_OK);
    EXPECT_EQ(fileAs.view(), u"Last") << "file-as name filled from the name fields";
}

TEST_F(OutlookTest, RemovingFromTheEndEmptiesTheStore) {
    Fill(4);
    Open();
    std::int32_t count = 0;
    ASSERT_EQ(items_->GetCount(count), S_OK);
    // Going down keeps each remaining position valid. Going up from 1 would reach position 3 with
    // only two contacts left.
    for (std::int32_t i = count; i >= 1; --i) EXPECT_EQ(items_->Remove(i), S_OK);
    ASSERT_EQ(items_->GetCount(count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_LT(items_->Remove(1), 0);
}

TEST_F(OutlookTest, GetPropsSizesFirstAndMarksAbsentWithANullText) {
    ContactRecord record = Named(u"A", u"");
    record.properties[kRingtone] = std::u16string(u"x");
    // Present with an empty text, in contrast to 0x00AB001F below, which this record does not
    // have.
    record.properties[0x0086001F] = std::u16string();
    ASSERT_TRUE(store_->Save(record));
    Open();
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Item(1, item), S_OK);
    auto props = PropsOf(*item);

    const std::uint32_t ids[] = {kRingtone};
    std::uint32_t size = 0;
    ASSERT_EQ(props->GetProps(ids, 0, {}, size), E_INSUFFICIENT_BUFFER);
    // One entry plus the text "x" and its terminating zero, two char16_t or four bytes.
    EXPECT_EQ(size, sizeof(PropertyValue) + 2 * sizeof(char16_t));
    // One byte short must be refused like the empty buffer and report the full size again, so a
    // caller can retry with the right amount.
    std::vector<std::uint8_t> small(size - 1, 0);
    std::uint32_t smallSize = 0;
    EXPECT_EQ(props->GetProps(ids, 0, small, smallSize), E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(smallSize, size);

    EXPECT_EQ(ReadTextProperty(*props, kRingtone), u"x");
    EXPECT_EQ(ReadTextProperty(*props, 0x0086001F), u"") << "present but empty";
    EXPECT_EQ(ReadTextProperty(*props, 0x00AB001F), std::nullopt);

    // Removing a property through set-properties.
    const PropertyValue remove{kRingtone, 0, kPropDelete, nullptr};
    ASSERT_EQ(props->SetProps(0, {&remove, 1}), S_OK);
    EXPECT_EQ(ReadTextProperty(*props, kRingtone), std::nullopt);
    const PropertyValue stream{kPropPicture, 0, 0, u"no"};
    EXPECT_LT(props->SetProps(0, {&stream, 1}), 0) << "a stream identifier is not a text";
}

TEST_F(OutlookTest, ReadingAnAbsentStreamFailsButReadWriteStartsItEmpty) {
    Fill(1);
    Open();
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Item(1, item), S_OK);
    auto props = PropsOf(*item);
    std::unique_ptr<Stream> stream;
    // Reading must not create the stream, so the pointer stays null; opening for reading and
    // writing below does start one.
    EXPECT_LT(props->OpenProperty(kPropRingtoneData, kAccessRead, stream), 0);
    EXPECT_EQ(stream, nullptr);
    EXPECT_LT(props->OpenProperty(kRingtone, kAccessRead, stream), 0) << "a text is no stream";
    ASSERT_EQ(props->OpenProperty(kPropRingtoneData, kAccessReadWrite, stream), S_OK);
    // Starts at 1 so that the 0 of an empty stream must have been written by Seek.
    std::uint64_t end = 1;
    ASSERT_EQ(stream->Seek(0, kSeekEnd, &end), S_OK);
    EXPECT_EQ(end, 0u);
    EXPECT_LT(stream->Seek(-1, kSeekSet, &end), 0);
    // One byte over the limit, the smallest size that has to be refused.
    EXPECT_LT(stream->SetSize(kMaxStreamBytes + 1), 0);
}

TEST_F(OutlookTest, UncommittedStreamWritesAreNotSaved) {
    Fill(1);
    Open();
    {
        std::unique_ptr<ContactItem> item;
        ASSERT_EQ(items_->Item(1, item), S_OK);
        auto props = PropsOf(*item);
        std::unique_ptr<Stream> stream;
        ASSERT_EQ(props->OpenProperty(kPropPicture, kAccessReadWrite, stream), S_OK);
        const std::uint8_t bytes[] = {1, 2, 3};
        // The count of written bytes is optional, so null is passed for it here.
        ASSERT_EQ(stream->Write(bytes, nullptr), S_OK);
        stream.reset();  // released without commit
        // The save itself succeeds; dropping the uncommitted bytes is no error.
        ASSERT_EQ(props->Save(), S_OK);
    }
    // Reads through the test's own connection, so it sees what was stored and not what the item
    // held.
    const auto saved = store_->LoadAt(1);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->properties.count(kPropPicture), 0u);
}

// Faults that make a whole step of the agent fail.
struct StepFaultCase {
    std::string fault;
    int failingStep;  // 0 create, 1 log on, 2 folder, 3 items, 4 restore interface, 5 count
};

void PrintTo(const StepFaultCase& c, std::ostream* os) { *os << c.fault; }

class StepFaultTest : public OutlookTest, public ::testing::WithParamInterface<StepFaultCase> {};

// Goes through the whole chain twice, first with the fault set and then with it cleared, so that a
// fault must neither fail an earlier step nor outlast its removal.
TEST_P(StepFaultTest, FailsThatStepOnlyWhileSet) {
    Fill(3);
    ASSERT_TRUE(handheld_->faults().Set(GetParam().fault));
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<ItemCollection> restore;
        std::int32_t count = 0;
        // Entries in braces are evaluated from left to right, so each step can use the object the
        // one before it delivered. Where that object is missing, E_POINTER stands in and the call
        // is not made.
        const HRESULT results[] = {
            CreateApplication(*handheld_, CLSID_Application, IID_Application, app_),
            app_ ? app_->Logon(0) : E_POINTER,
            app_ ? app_->GetDefaultFolder(kFolderContacts, folder_) : E_POINTER,
            folder_ ? folder_->GetItems(items_) : E_POINTER,
            items_ ? items_->QueryInterface(IID_Items2, restore) : E_POINTER,
            items_ ? items_->GetCount(count) : E_POINTER,
        };
        const bool faulted = attempt == 0;
        // Steps before the fault must succeed and the faulted one must fail. Later steps of the
        // first attempt are not checked here, since their outcome depends on what the failure left
        // missing.
        for (int step = 0; step < 6; ++step) {
            if (step < GetParam().failingStep || !faulted) {
                EXPECT_EQ(results[step], S_OK) << "step " << step << " attempt " << attempt;
            } else if (step == GetParam().failingStep) {
                EXPECT_LT(results[step], 0) << "step " << step;
            }
        }
        // The restore interface is not on the way to the count.
        const bool counted = !faulted || GetParam().failingStep == 4;
        // With pim.items2 set, step 4 fails but items_ exists and the count is still 3. In the
        // other faulted runs count keeps its initial 0.
        EXPECT_EQ(count, counted ? 3 : 0);
        // The objects are released from the innermost outwards before the session ends, so the
        // second attempt starts from nothing.
        restore.reset();
        items_.reset();
        folder_.reset();
        if (app_) app_->Logoff();
        app_.reset();
        ASSERT_TRUE(handheld_->faults().Clear(GetParam().fault));
    }
}

// The number beside each fault is the position of its step in the results array.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepFaultTest,
    ::testing::Values(StepFaultCase{"pim.create", 0}, StepFaultCase{"pim.logon", 1},
                      StepFaultCase{"pim.folder", 2}, StepFaultCase{"pim.items", 3},
                      StepFaultCase{"pim.items2", 4}, StepFaultCase{"pim.count", 5}));

TEST_F(OutlookTest, AnItemThatCannotBeDeliveredIsSkippedInAWalk) {
    Fill(10);
    ASSERT_TRUE(handheld_->faults().Set(faults::Item(4)));
    Open();
    std::int32_t count = 0;
    ASSERT_EQ(items_->GetCount(count), S_OK);
    ASSERT_EQ(count, 10);
    std::vector<std::int32_t> delivered;
    for (std::int32_t i = 1; i <= count; ++i) {
        std::unique_ptr<ContactItem> item;
        if (items_->Item(i, item) == S_OK) {
            ASSERT_NE(item, nullptr);
            delivered.push_back(i);
        } else {
            EXPECT_EQ(item, nullptr);
        }
    }
    // Position 4 is missing, yet the count stays 10 and the later contacts keep their positions,
    // so a walk can skip one failure and go on.
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
}

TEST_F(OutlookTest, ACountedFaultFailsOnlyThatManyTimes) {
    Open();
    // Set after Open, which shows that an application already running notices a new fault. The
    // value "2" is the number of failures: two calls to Add are refused and the next two succeed.
    ASSERT_TRUE(handheld_->faults().Set(faults::kAdd, "2"));
    std::vector<bool> added;
    for (int i = 0; i < 4; ++i) {
        std::unique_ptr<ContactItem> item;
        const HRESULT hr = items_->Add(item);
        EXPECT_EQ(hr == S_OK, item != nullptr);
        added.push_back(hr == S_OK);
    }
    EXPECT_EQ(added, (std::vector<bool>{false, false, true, true}));
}

// A slow store still saves and delivers every contact, and stays slow
// until cleared.
TEST_F(OutlookTest, ADelayHoldsEverySaveAndItemAndIsNeverUsedUp) {
    ASSERT_TRUE(handheld_->faults().Set(faults::kDelay, "20"));
    Open();
    // The clock starts after Open, so time spent on creation and log-on cannot help to reach the
    // bound.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<ContactItem> item;
        ASSERT_EQ(items_->Add(item), S_OK);
        ASSERT_EQ(item->SetText(kLastName, u"Slow"), S_OK);
        ASSERT_EQ(item->Save(), S_OK);
    }
    std::int32_t count = 0;
    ASSERT_EQ(items_->GetCount(count), S_OK);
    EXPECT_EQ(count, 3);
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Item(3, item), S_OK);
    // Three saves and one Item at 20 milliseconds each make 80. Only the lower bound is checked,
    // as a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    EXPECT_EQ(handheld_->faults().Number(faults::kDelay, 0), 20);
}

TEST_F(OutlookTest, PropertyAndStreamFaultsRefuseTheirProperty) {
    ContactRecord record = Named(u"A", u"");
    record.properties[kRingtone] = std::u16string(u"tone");
    record.properties[kPropPicture] = std::vector<std::uint8_t>{1, 2};
    ASSERT_TRUE(store_->Save(record));
    // All seven faults are set together, so the test has to clear the outer ones step by step to
    // reach those behind them.
    for (const std::string& fault :
         {faults::GetProps(kRingtone), faults::SetProps(kRingtone),
          faults::OpenStream(kPropPicture), faults::WriteStream(kPropPicture),
          std::string(faults::kItemProperties), faults::SetText(kFileAs),
          std::string(faults::kSave)}) {
        ASSERT_TRUE(handheld_->faults().Set(fault));
    }
    Open();
    std::unique_ptr<ContactItem> item;
    ASSERT_EQ(items_->Item(1, item), S_OK);
    std::unique_ptr<ItemProperties> props;
    EXPECT_EQ(item->QueryInterface(IID_ItemProperties, props), E_NOINTERFACE);
    EXPECT_LT(item->SetText(kFileAs, u"x"), 0);
    EXPECT_EQ(item->SetText(kFirstName, u"B"), S_OK) << "only text 25 is refused";
    EXPECT_LT(item->Save(), 0);
    // Without the properties interface none of the property and stream faults could be reached, so
    // this one is lifted first.
    ASSERT_TRUE(handheld_->faults().Clear(faults::kItemProperties));
    ASSERT_EQ(items_->Item(1, item), S_OK);  // refreshes the fault view
    props = PropsOf(*item);
    ASSERT_NE(props, nullptr);

    const std::uint32_t ids[] = {kRingtone};
    std::uint32_t size = 0;
    // The fault shows already in the sizing call, which otherwise answers E_INSUFFICIENT_BUFFER.
    EXPECT_EQ(props->GetProps(ids, 0, {}, size), E_FAIL);
    const PropertyValue value{kRingtone, 0, 0, u"new"};
    EXPECT_LT(props->SetProps(0, {&value, 1}), 0);
    std::unique_ptr<Stream> stream;
    EXPECT_LT(props->OpenProperty(kPropPicture, kAccessRead, stream), 0);
    // The stream must open before the write fault can be seen; that fault then refuses SetSize,
    // Write and Commit alike.
    ASSERT_TRUE(handheld_->faults().Clear(faults::OpenStream(kPropPicture)));
    ASSERT_EQ(items_->Item(1, item), S_OK);
    props = PropsOf(*item);
    ASSERT_EQ(props->OpenProperty(kPropPicture, kAccessReadWrite, stream), S_OK);
    EXPECT_LT(stream->SetSize(1), 0);
    EXPECT_LT(stream->Write(std::vector<std::uint8_t>{9}, nullptr), 0);
    EXPECT_LT(stream->Commit(0), 0);
    stream.reset();

    // Nothing of that reached the store.
    const auto saved = store_->LoadAt(1);
    ASSERT_TRUE(saved.has_value());
    // The item accepted "B" as its first name, but its Save was refused, so the stored contact
    // still has "A".
    EXPECT_EQ(saved->text(kFirstName), u"A");
    EXPECT_EQ(std::get<std::u16string>(saved->properties.at(kRingtone)), u"tone");
}

}  // namespace
}  // namespace handheld::pim
