// Reading contacts one at a time, by position or through the object model,
// always answers from the store as it stands: changes another connection
// committed, and faults set, since the last read are seen by the next one.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "handheld/pim/contact_store.h"
#include "handheld/pim/outlook.h"
#include "handheld/pim/pim_faults.h"
#include "store_test.h"

namespace handheld::pim {
namespace {

using testing::Named;

constexpr std::uint32_t kRingtone = 0x00A8001F;
constexpr std::uint32_t kHobbies = 0x0095001F;

using FreshReadTest = testing::StoreTest;

// Reads both contacts first, one by position and one by oid, so that anything the connection might
// keep from a read is in place before the other connection writes.
TEST_F(FreshReadTest, AContactChangedByAnotherConnectionIsReadFresh) {
    std::vector<ContactRecord> records{Named(u"A", u""), Named(u"B", u"")};
    records[0].properties[kPropPicture] = std::vector<std::uint8_t>{1, 2, 3};
    records[0].properties[kRingtone] = std::u16string(u"old.wav");
    ASSERT_TRUE(store_->Append(records));
    EXPECT_EQ(store_->LoadAt(1), records[0]);
    EXPECT_EQ(store_->Load(records[1].oid), records[1]);

    auto other = ContactStore::Open(ContactStore::FileIn(dir_), false);
    ASSERT_NE(other, nullptr);
    // One save covers a changed text, a removed property, a replaced one and a new one with an
    // empty value.
    ContactRecord changed = records[0];
    changed.text(kFirstName) = u"Changed";
    changed.properties.erase(kPropPicture);
    changed.properties[kRingtone] = std::u16string(u"new.wav");
    changed.properties[kHobbies] = std::u16string();
    ASSERT_TRUE(other->Save(changed));
    // The second contact has no properties, so here a text alone changes.
    ContactRecord bare = records[1];
    bare.text(kLastName) = u"Bare";
    ASSERT_TRUE(other->Save(bare));

    EXPECT_EQ(store_->LoadAt(1), changed);
    EXPECT_EQ(store_->Load(changed.oid), changed);
    EXPECT_EQ(store_->LoadAt(2), bare);
    // Removing position 1 moves the second contact there, so position 2 has nothing and the old
    // oid finds no contact.
    ASSERT_TRUE(other->RemoveAt(1));
    EXPECT_EQ(store_->LoadAt(1), bare);
    EXPECT_EQ(store_->LoadAt(2), std::nullopt);
    EXPECT_EQ(store_->Load(changed.oid), std::nullopt);
}

// The contact full of properties stands between one with none and one with a single property, so a
// value read for the wrong contact would show on either side.
TEST_F(FreshReadTest, EveryPropertyOfAContactComesBackAndNoneOfItsNeighbours) {
    std::vector<ContactRecord> records{Named(u"A", u""), Named(u"B", u""), Named(u"C", u"")};
    // An empty byte value must come back as present and empty, not as a missing property.
    records[1].properties[kPropPicture] = std::vector<std::uint8_t>{};
    for (const auto& property : kExtendedProperties) {
        if (IsTextProperty(property.id)) records[1].properties[property.id] = std::u16string(u"v");
    }
    // The value differs from v, which tells it from a property of the contact before.
    records[2].properties[kRingtone] = std::u16string(u"c.wav");
    ASSERT_TRUE(store_->Append(records));
    for (std::uint32_t position = 1; position <= 3; ++position) {
        EXPECT_EQ(store_->LoadAt(position), records[position - 1]) << position;
        EXPECT_EQ(store_->Load(records[position - 1].oid), records[position - 1]) << position;
    }
    EXPECT_EQ(store_->LoadAt(0), std::nullopt);
    EXPECT_EQ(store_->LoadAt(4), std::nullopt);
}

// The application over the test handheld, on a connection of its own.
class FreshWalkTest : public testing::ApplicationTest {
protected:
    // A failed query is recorded as a test failure, and callers check the result for null before
    // use. The caller owns the returned object.
    static std::unique_ptr<ItemProperties> PropsOf(ContactItem& item) {
        std::unique_ptr<ItemProperties> props;
        EXPECT_EQ(item.QueryInterface(IID_ItemProperties, props), S_OK);
        return props;
    }

    // The two-call get-properties; empty when absent, "(failed)" on failure.
    static std::optional<std::u16string> TextProperty(ItemProperties& props, std::uint32_t id) {
        const std::uint32_t ids[] = {id};
        std::uint32_t size = 0;
        // The first call has no room and must answer E_INSUFFICIENT_BUFFER with the needed size;
        // any other answer, success included, counts as a failure.
        if (props.GetProps(ids, 0, {}, size) != E_INSUFFICIENT_BUFFER) return u"(failed)";
        std::vector<std::uint8_t> buffer(size, 0);
        if (props.GetProps(ids, 0, buffer, size) != S_OK) return u"(failed)";
        const PropertyValue value = PropertyValueAt(buffer, 0);
        // A null text means the contact lacks the property. It becomes nullopt, which keeps it
        // apart from a property with an empty text.
        if (value.text == nullptr) return std::nullopt;
        // Copied, since the buffer ends with this function.
        return std::u16string(value.text);
    }

    using Seen = std::vector<std::pair<std::u16string, std::optional<std::u16string>>>;

    // First name and ringtone of every contact, walked by index.
    Seen Walk() {
        Seen seen;
        std::int32_t count = 0;
        EXPECT_EQ(items_->GetCount(count), S_OK);
        for (std::int32_t i = 1; i <= count; ++i) {
            std::unique_ptr<ContactItem> item;
            // A failed item leaves an entry of its own, so the contacts behind it keep their
            // places in the list.
            if (items_->Item(i, item) != S_OK) {
                seen.emplace_back(u"(skipped)", std::nullopt);
                continue;
            }
            SysString first;
            EXPECT_EQ(item->GetText(kFirstName, first), S_OK);
            const auto props = PropsOf(*item);
            if (!props) continue;
            // A std::u16string must not be built from a null pointer, so a null first name becomes
            // an empty one.
            seen.emplace_back(
                first.c_str() == nullptr ? std::u16string() : std::u16string(first.c_str()),
                TextProperty(*props, kRingtone));
        }
        return seen;
    }
};

TEST_F(FreshWalkTest, AContactChangedByAnotherConnectionBetweenWalksIsReadFresh) {
    ContactRecord record = Named(u"A", u"");
    record.properties[kRingtone] = std::u16string(u"old");
    ASSERT_TRUE(store_->Save(record));
    ContactRecord plain = Named(u"P", u"");
    ASSERT_TRUE(store_->Save(plain));
    Open();
    EXPECT_EQ(Walk(), (Seen{{u"A", u"old"}, {u"P", std::nullopt}}));

    // store_ is another connection than the application's own.
    record.text(kFirstName) = u"B";
    record.properties[kRingtone] = std::u16string(u"new");
    ASSERT_TRUE(store_->Save(record));
    ContactRecord added = Named(u"C", u"");
    added.properties[kRingtone] = std::u16string(u"added");
    ASSERT_TRUE(store_->Save(added));
    EXPECT_EQ(Walk(), (Seen{{u"B", u"new"}, {u"P", std::nullopt}, {u"C", u"added"}}));

    // The next walk must show B without the property, and with P gone C moves up to index 2.
    record.properties.erase(kRingtone);
    ASSERT_TRUE(store_->Save(record));
    ASSERT_TRUE(store_->RemoveAt(2));
    EXPECT_EQ(Walk(), (Seen{{u"B", std::nullopt}, {u"C", u"added"}}));
}

TEST_F(FreshWalkTest, FaultsSetAfterAFaultFreeWalkAreSeenAtTheNextCall) {
    ContactRecord record = Named(u"A", u"");
    record.properties[kRingtone] = std::u16string(u"tone");
    record.properties[kPropPicture] = std::vector<std::uint8_t>{1, 2};
    ASSERT_TRUE(store_->Save(record));
    ContactRecord second = Named(u"B", u"");
    ASSERT_TRUE(store_->Save(second));
    Open();
    EXPECT_EQ(Walk(), (Seen{{u"A", u"tone"}, {u"B", std::nullopt}}));

    // The walk below then finds A with its ringtone read failing, and the item at index 2 failing
    // as a whole.
    ASSERT_TRUE(handheld_->faults().Set(faults::Item(2)));
    ASSERT_TRUE(handheld_->faults().Set(faults::GetProps(kRingtone)));
    EXPECT_EQ(Walk(), (Seen{{u"A", u"(failed)"}, {u"(skipped)", std::nullopt}}));

    std::unique_ptr<ContactItem> item;
    // The value 1 makes the fault strike once: the first OpenProperty fails and leaves the stream
    // null, the second succeeds. It must be set before the Item call below, which picks it up.
    ASSERT_TRUE(handheld_->faults().Set(faults::OpenStream(kPropPicture), "1"));
    ASSERT_EQ(items_->Item(1, item), S_OK);  // the collection call that refreshes the fault view
    auto props = PropsOf(*item);
    ASSERT_NE(props, nullptr);
    std::unique_ptr<Stream> stream;
    EXPECT_EQ(props->OpenProperty(kPropPicture, kAccessRead, stream), E_FAIL);
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(props->OpenProperty(kPropPicture, kAccessRead, stream), S_OK) << "counted once";

    // The same session must walk without faults again, with no new Open.
    ASSERT_TRUE(handheld_->faults().ClearAll());
    EXPECT_EQ(Walk(), (Seen{{u"A", u"tone"}, {u"B", std::nullopt}}));
}

}  // namespace
}  // namespace handheld::pim
