// Field-for-field comparison of a backup file with the handheld's stores.
#pragma once

#include <gtest/gtest.h>

#include <variant>

#include "handheld/pim/contact_store.h"
#include "handheld/sim/sim_card.h"
#include "kelvo/backupfile/reader.h"
#include "kelvo/backupfile/writer.h"

namespace kelvo::agent::testing {

inline void ExpectRecordMatchesContact(const backupfile::DeviceContactRecord& record,
                                       const handheld::pim::ContactRecord& contact) {
    EXPECT_EQ(record.firstDate, contact.dates[0]);
    EXPECT_EQ(record.secondDate, contact.dates[1]);
    EXPECT_EQ(record.itemValue, static_cast<std::uint32_t>(contact.oid));
    for (std::size_t k = 0; k < backupfile::kStoreTextCount; ++k) {
        const std::u16string original = contact.texts[k].value_or(u"");
        EXPECT_EQ(record.texts[k], backupfile::PrepareTextField(original)) << "text " << k + 1;
    }
    EXPECT_EQ(record.texts[48], record.texts[24]);
    for (std::size_t i = 0; i < backupfile::kExtendedPropertyCount; ++i) {
        const std::uint32_t id = backupfile::kExtendedProperties[i];
        const auto it = contact.properties.find(id);
        if (backupfile::IsStreamProperty(id)) {
            const auto* bytes = it == contact.properties.end()
                                    ? nullptr
                                    : std::get_if<std::vector<std::uint8_t>>(&it->second);
            EXPECT_EQ(record.extended[i].bytes, bytes ? *bytes : std::vector<std::uint8_t>{})
                << std::hex << id;
        } else {
            const auto* text =
                it == contact.properties.end() ? nullptr : std::get_if<std::u16string>(&it->second);
            EXPECT_EQ(record.extended[i].present, text != nullptr) << std::hex << id;
            if (text) {
                EXPECT_EQ(record.extended[i].text, *text) << std::hex << id;
            }
        }
    }
}

// The file holds every contact of the store and every SIM entry, in order.
inline void ExpectFileMatchesStores(const std::vector<std::uint8_t>& bytes,
                                    handheld::pim::ContactStore* contacts,
                                    handheld::sim::SimCard* card) {
    backupfile::MemorySource source(bytes);
    backupfile::BackupFileReader file(source);
    std::uint32_t total = 0;
    ASSERT_TRUE(file.ReadU32(total));
    auto marker = file.ReadMarker();
    std::uint32_t deviceCount = 0;
    if (contacts) {
        ASSERT_TRUE(backupfile::IsMarker(marker, backupfile::kDeviceMarker));
        ASSERT_TRUE(file.ReadU32(deviceCount));
        ASSERT_EQ(deviceCount, contacts->Count().value_or(0));
        backupfile::DeviceContactRecord record;
        for (std::uint32_t i = 1; i <= deviceCount; ++i) {
            ASSERT_TRUE(backupfile::ReadDeviceContactRecord(file, record).complete());
            const auto contact = contacts->LoadAt(i);
            ASSERT_TRUE(contact.has_value());
            ExpectRecordMatchesContact(record, *contact);
        }
        marker = file.ReadMarker();
    }
    std::uint32_t simCount = 0;
    if (card) {
        ASSERT_TRUE(backupfile::IsMarker(marker, backupfile::kSimMarker));
        ASSERT_TRUE(file.ReadU32(simCount));
        const auto entries = card->Entries();
        ASSERT_TRUE(entries.has_value());
        ASSERT_EQ(simCount, entries->size());
        backupfile::SimEntryRecord record;
        for (const auto& entry : *entries) {
            ASSERT_EQ(backupfile::ReadSimEntryRecord(file, {}, record),
                      backupfile::SimRecordRead::Complete);
            EXPECT_EQ(record.name, entry.text.substr(0, 100));
            EXPECT_EQ(record.number, entry.address.substr(0, 100));
            EXPECT_EQ(record.addressType, entry.addressType);
            EXPECT_EQ(record.numberingPlan, entry.numberingPlan);
        }
    }
    EXPECT_EQ(total, deviceCount + simCount);
    EXPECT_TRUE(file.AtEnd());
}

// SIM entries in place order, without their places: a restore writes them
// to the first free places.
inline std::vector<handheld::sim::SimEntry> WithoutPlaces(
    std::vector<handheld::sim::SimEntry> entries) {
    for (auto& entry : entries) entry.place = 0;
    return entries;
}

// Contacts equal but for their object identifiers.
inline void ExpectSameContacts(const std::vector<handheld::pim::ContactRecord>& before,
                               handheld::pim::ContactStore& store) {
    ASSERT_EQ(store.Count().value_or(0), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        auto after = store.LoadAt(static_cast<std::uint32_t>(i + 1));
        ASSERT_TRUE(after.has_value());
        auto expected = before[i];
        expected.oid = after->oid;
        for (auto& text : expected.texts)
            if (text) text = std::u16string(backupfile::PrepareTextField(*text));
        handheld::pim::NormaliseForSave(expected);
        EXPECT_EQ(*after, expected) << "contact " << i + 1;
    }
}

}  // namespace kelvo::agent::testing
