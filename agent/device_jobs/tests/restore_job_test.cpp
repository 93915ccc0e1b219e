#include "kelvo/agent/restore_job.h"

#include "job_fixture.h"
#include "kelvo/backupfile/writer.h"

namespace kelvo::agent::testing {
namespace {

using backupfile::testing::FileBuilder;

struct SimRecord {
    std::u16string name, number;
};

// A restore file as a backup writes it.
std::vector<std::uint8_t> RestoreFile(std::vector<FakeContact>* contacts,
                                      const std::vector<SimRecord>* sim) {
    backupfile::MemorySink sink;
    backupfile::BackupFileWriter file(sink);
    file.WriteLeadingTotal(
        static_cast<std::uint32_t>((contacts ? contacts->size() : 0) + (sim ? sim->size() : 0)));
    if (contacts) {
        file.BeginSection(backupfile::Section::Device,
                          static_cast<std::uint32_t>(contacts->size()));
        for (auto& c : *contacts) backupfile::WriteDeviceContactRecord(c, file);
    }
    if (sim) {
        file.BeginSection(backupfile::Section::Sim, static_cast<std::uint32_t>(sim->size()));
        for (const auto& r : *sim) {
            std::array<char16_t, 256> name{}, number{};
            std::copy(r.name.begin(), r.name.end(), name.begin());
            std::copy(r.number.begin(), r.number.end(), number.begin());
            backupfile::WriteSimEntryRecord({145, 1, name, number}, file);
        }
    }
    file.Finish();
    return sink.bytes();
}

std::vector<FakeContact> Contacts(std::size_t n) {
    std::vector<FakeContact> contacts(n);
    for (std::size_t i = 0; i < n; ++i) {
        contacts[i].texts[1] = u"Restored" + handheld::ToUtf16(std::to_string(i));
        contacts[i].texts[24] = u"FileAs" + handheld::ToUtf16(std::to_string(i));
        contacts[i].first = 20000.0 + static_cast<double>(i);
    }
    return contacts;
}

std::vector<SimRecord> SimRecords(std::size_t n) {
    std::vector<SimRecord> records;
    for (std::size_t i = 0; i < n; ++i)
        records.push_back({u"Name" + handheld::ToUtf16(std::to_string(i)), u"555"});
    return records;
}

class RestoreTest : public JobTest {
public:
    RestoreTest() {
        AddContacts(3);  // what the handheld held before
        stores.sim.Put(1, u"Old", u"1");
        stores.sim.Put(2, u"Older", u"2");
    }
    std::uint32_t Restore(const std::vector<std::uint8_t>& file) {
        PutFile(base::kRestoreFilePath, file);
        std::uint32_t odd = 0xFFFF;
        RestoreFromFile(device, key, odd);
        return odd;
    }
};

TEST_F(RestoreTest, MoreSimRecordsThanPlacesCountsTheRest) {
    auto records = SimRecords(300);
    EXPECT_EQ(Restore(RestoreFile(nullptr, &records)), 50u);
    EXPECT_EQ(stores.sim.Used(), 250u);
    EXPECT_EQ(stores.sim.Name(250), u"Name249");
    EXPECT_EQ(key.writes.back(), "CurItem=250");
    EXPECT_EQ(key.writes.front(), "TotalItem=300");
}

TEST_F(RestoreTest, DeviceSectionOnlyLeavesTheSimAlone) {
    auto contacts = Contacts(2);
    EXPECT_EQ(Restore(RestoreFile(&contacts, nullptr)), 0u);
    EXPECT_EQ(stores.sim.Used(), 2u);
    EXPECT_EQ(stores.sim.Name(1), u"Old");
    ASSERT_EQ(stores.contacts.contacts.size(), 2u);
    EXPECT_EQ(stores.contacts.contacts[1].texts[1], u"Restored1");
    // Emptied from the last index down before the first record.
    EXPECT_EQ(
        std::vector<std::string>(stores.contacts.log.begin(), stores.contacts.log.begin() + 3),
        (std::vector<std::string>{"remove 3", "remove 2", "remove 1"}));
}

TEST_F(RestoreTest, SimSectionOnlyLeavesTheContactStoreAlone) {
    auto records = SimRecords(1);
    Restore(RestoreFile(nullptr, &records));
    EXPECT_EQ(stores.contacts.contacts.size(), 3u);
    EXPECT_TRUE(stores.opened.empty());
    EXPECT_EQ(stores.sim.Used(), 1u);
    EXPECT_EQ(stores.sim.Name(1), u"Name0");
}

TEST_F(RestoreTest, EmptyDeviceSectionEmptiesTheStore) {
    std::vector<FakeContact> none;
    Restore(RestoreFile(&none, nullptr));
    EXPECT_TRUE(stores.contacts.contacts.empty());
}

TEST_F(RestoreTest, EmptyFileRestoresAndEmptiesNothing) {
    Restore({});
    EXPECT_EQ(stores.contacts.contacts.size(), 3u);
    EXPECT_EQ(stores.sim.Used(), 2u);
    EXPECT_TRUE(stores.opened.empty());
}

TEST_F(RestoreTest, NoDateIsNotWritten) {
    auto contacts = Contacts(1);
    contacts[0].first = backupfile::kNoDate;
    contacts[0].second = 45000.5;
    Restore(RestoreFile(&contacts, nullptr));
    EXPECT_EQ(std::count(stores.contacts.log.begin(), stores.contacts.log.end(), "first date"), 0);
    EXPECT_EQ(std::count(stores.contacts.log.begin(), stores.contacts.log.end(), "second date"), 1);
    EXPECT_EQ(stores.contacts.contacts[0].second, 45000.5);
}

TEST_F(RestoreTest, TextFieldOf10000BytesGives5000Units) {
    auto contacts = Contacts(1);
    contacts[0].texts[47] = std::u16string(7000, u'q');
    Restore(RestoreFile(&contacts, nullptr));
    EXPECT_EQ(stores.contacts.contacts[0].texts[47], std::u16string(5000, u'q'));
}

TEST_F(RestoreTest, SimNameLongerThanTheSimHoldsIsCut) {
    stores.sim.capabilities = {5, 3};
    std::vector<SimRecord> records{{u"Alexandra", u"0123456"}};
    Restore(RestoreFile(nullptr, &records));
    EXPECT_EQ(stores.sim.Name(1), u"Ale");
    EXPECT_EQ(stores.sim.Number(1), u"01234");
}

TEST_F(RestoreTest, FileCutInsideARecordSavesWhatWasRead) {
    auto contacts = Contacts(3);
    auto records = SimRecords(2);
    auto file = RestoreFile(&contacts, &records);
    // Head, record 1 (268 bytes and three texts), then record 2 up to one
    // byte into the length of its 13th text field.
    const std::size_t record = backupfile::kEmptyDeviceRecordBytes + 18 + 14 + 14;
    file.resize(16 + record + 52 + 20 + 4 + (4 + 18) + 10 * 4 + 1);
    Restore(file);
    ASSERT_EQ(stores.contacts.contacts.size(), 2u);
    EXPECT_EQ(stores.contacts.contacts[1].texts[1], u"Restored1");
    EXPECT_EQ(stores.contacts.contacts[1].first, 20001.0);
    EXPECT_FALSE(stores.contacts.contacts[1].texts[24].has_value());
    EXPECT_EQ(stores.sim.Name(1), u"Old");  // never reached
    EXPECT_EQ(key.writes.back(), "CurItem=2");
}

TEST_F(RestoreTest, ContactStoreMissingLeavesBothStores) {
    stores.contacts.available = false;
    auto contacts = Contacts(2);
    auto records = SimRecords(2);
    EXPECT_EQ(Restore(RestoreFile(&contacts, &records)), 0u);
    EXPECT_EQ(stores.contacts.contacts.size(), 3u);
    EXPECT_EQ(stores.sim.Name(1), u"Old");
}

TEST_F(RestoreTest, ContactThatCannotBeAddedIsReadPast) {
    stores.contacts.addFails = true;
    auto contacts = Contacts(2);
    auto records = SimRecords(1);
    Restore(RestoreFile(&contacts, &records));
    EXPECT_TRUE(stores.contacts.contacts.empty());
    EXPECT_EQ(stores.sim.Name(1), u"Name0");  // still in step with the file
    EXPECT_EQ(key.writes.back(), "CurItem=1");
}

// The store writes its last contacts as it closes: a failure there is the
// restore's, not a success.
TEST_F(RestoreTest, AStoreThatFailsAsItClosesFailsTheRestore) {
    stores.contacts.closeFails = true;
    auto contacts = Contacts(2);
    auto records = SimRecords(1);
    Restore(RestoreFile(&contacts, &records));
    EXPECT_EQ(device.result, base::JobResult::ContactsNotAdded);
    EXPECT_EQ(stores.sim.Name(1), u"Name0") << "the SIM part still goes on";
}

TEST_F(RestoreTest, SimFailuresLeaveTheSimAsItWas) {
    for (int failure = 0; failure < 3; ++failure) {
        stores.sim.available = failure != 0;
        stores.sim.capabilitiesFail = failure == 1;
        stores.sim.statusFails = failure == 2;
        auto records = SimRecords(300);
        EXPECT_EQ(Restore(RestoreFile(nullptr, &records)), 0u) << failure;
        EXPECT_EQ(stores.sim.Used(), 2u) << failure;
        EXPECT_EQ(stores.sim.open, 0);
    }
}

TEST_F(RestoreTest, SimLengthAbove600EndsTheSimPart) {
    FileBuilder file;
    file.U32(3).Units(backupfile::kSimMarker).U32(3);
    file.U32(145).U32(1).Sized(u"First").Sized(u"1");
    file.U32(145).U32(1).U32(602).Raw(602).Sized(u"2");
    file.U32(145).U32(1).Sized(u"Third").Sized(u"3");
    Restore(file.bytes);
    EXPECT_EQ(stores.sim.Used(), 1u);
    EXPECT_EQ(stores.sim.Name(1), u"First");
}

TEST_F(RestoreTest, ExtendedValuesReachTheNewContact) {
    auto contacts = Contacts(1);
    contacts[0].properties.emplace();
    contacts[0].properties->texts[0x00AA001F] = u"im:me";
    contacts[0].properties->streams[0x001E0064] = {1, 2, 3, 4};
    Restore(RestoreFile(&contacts, nullptr));
    const FakeContact& restored = stores.contacts.contacts.at(0);
    EXPECT_EQ(restored.properties->texts.at(0x00AA001F), u"im:me");
    EXPECT_EQ(restored.properties->streams.at(0x001E0064), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(restored.properties->saves, 1);
}

}  // namespace
}  // namespace kelvo::agent::testing
