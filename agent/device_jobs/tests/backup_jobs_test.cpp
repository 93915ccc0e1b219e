#include "kelvo/agent/backup_jobs.h"

#include "job_fixture.h"
#include "kelvo/agent/restore_job.h"
#include "kelvo/backupfile/reader.h"

namespace kelvo::agent::testing {
namespace {

using backupfile::BackupFileReader;
using backupfile::DeviceContactRecord;
using backupfile::MemorySource;

struct ReadBack {
    std::uint32_t total = 0;
    std::optional<std::uint32_t> deviceCount, simCount;
    std::vector<DeviceContactRecord> contacts;
    std::vector<backupfile::SimEntryRecord> sim;
};

ReadBack Parse(const std::vector<std::uint8_t>& bytes) {
    MemorySource source(bytes);
    BackupFileReader file(source);
    ReadBack back;
    EXPECT_TRUE(file.ReadU32(back.total));
    auto marker = file.ReadMarker();
    std::uint32_t count = 0;
    if (backupfile::IsMarker(marker, backupfile::kDeviceMarker)) {
        EXPECT_TRUE(file.ReadU32(count));
        back.deviceCount = count;
        for (std::uint32_t i = 0; i < count; ++i) {
            back.contacts.emplace_back();
            EXPECT_TRUE(backupfile::ReadDeviceContactRecord(file, back.contacts.back()).complete());
        }
        marker = file.ReadMarker();
    }
    if (backupfile::IsMarker(marker, backupfile::kSimMarker)) {
        EXPECT_TRUE(file.ReadU32(count));
        back.simCount = count;
        for (std::uint32_t i = 0; i < count; ++i) {
            back.sim.emplace_back();
            EXPECT_EQ(backupfile::ReadSimEntryRecord(file, {}, back.sim.back()),
                      backupfile::SimRecordRead::Complete);
        }
    }
    EXPECT_TRUE(file.AtEnd());
    return back;
}

void ExpectRecordMatches(const DeviceContactRecord& record, const FakeContact& contact) {
    EXPECT_EQ(record.firstDate, contact.first);
    EXPECT_EQ(record.secondDate, contact.second);
    EXPECT_EQ(record.itemValue, contact.value);
    for (std::size_t k = 0; k < backupfile::kStoreTextCount; ++k)
        EXPECT_EQ(record.texts[k], contact.texts[k].value_or(u"")) << "text " << k + 1;
    EXPECT_EQ(record.texts[48], record.texts[24]);
    for (std::size_t i = 0; i < backupfile::kExtendedPropertyCount; ++i) {
        const std::uint32_t id = backupfile::kExtendedProperties[i];
        if (backupfile::IsStreamProperty(id)) {
            const auto it = contact.properties->streams.find(id);
            EXPECT_EQ(record.extended[i].bytes, it == contact.properties->streams.end()
                                                    ? std::vector<std::uint8_t>{}
                                                    : it->second);
        } else {
            const auto it = contact.properties->texts.find(id);
            EXPECT_EQ(record.extended[i].present, it != contact.properties->texts.end());
        }
    }
}

TEST_F(JobTest, BackupAllWritesBothStoresRecordForRecord) {
    AddContacts(10);
    stores.sim.Put(2, u"Ann", u"+441", 145, 1);
    stores.sim.Put(3, u"Bob", u"0207", 129, 1);
    stores.sim.Put(40, u"Cy", u"999", 129, 4);
    EXPECT_EQ(BackupAllContacts(device, key), 10u);

    const ReadBack back = Parse(*File(base::kBackupFilePath));
    EXPECT_EQ(back.total, 13u);
    EXPECT_EQ(back.deviceCount, 10u);
    EXPECT_EQ(back.simCount, 3u);
    ASSERT_EQ(back.contacts.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i)
        ExpectRecordMatches(back.contacts[i], stores.contacts.contacts[i]);
    ASSERT_EQ(back.sim.size(), 3u);
    const std::uint32_t places[] = {2, 3, 40};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.sim[i].name, stores.sim.Name(places[i]));
        EXPECT_EQ(back.sim[i].number, stores.sim.Number(places[i]));
        EXPECT_EQ(back.sim[i].addressType, stores.sim.places[places[i] - 1]->addressType);
        EXPECT_EQ(back.sim[i].numberingPlan, stores.sim.places[places[i] - 1]->numberingPlan);
    }
    // The walk stops once every used entry is written.
    EXPECT_EQ(stores.sim.reads.back(), 40u);
}

TEST_F(JobTest, BackupThenRestoreGivesBackTheSameContacts) {
    AddContacts(6);
    stores.contacts.contacts[3].second = 41000.25;
    stores.contacts.contacts[3].properties->texts[0x0086001F] = u"";
    stores.sim.Put(1, u"Ann", u"+441");
    stores.sim.Put(9, std::u16string(100, u'n'), u"12");
    BackupAllContacts(device, key);
    const auto contactsBefore = stores.contacts.contacts;
    const auto simBefore = stores.sim.places;

    PutFile(base::kRestoreFilePath, *File(base::kBackupFilePath));
    stores.contacts.contacts.clear();
    stores.sim.places.assign(250, std::nullopt);
    std::uint32_t odd = 9;
    RestoreFromFile(device, key, odd);
    EXPECT_EQ(odd, 0u);

    ASSERT_EQ(stores.contacts.contacts.size(), contactsBefore.size());
    for (std::size_t i = 0; i < contactsBefore.size(); ++i) {
        const FakeContact& before = contactsBefore[i];
        const FakeContact& after = stores.contacts.contacts[i];
        EXPECT_EQ(after.first, before.first);
        EXPECT_EQ(after.second, before.second);
        EXPECT_EQ(after.texts, before.texts);
        EXPECT_EQ(after.properties->texts, before.properties->texts);
        EXPECT_EQ(after.properties->streams, before.properties->streams);
    }
    // Entries come back at the first free places, in file order.
    EXPECT_EQ(stores.sim.Name(1), u"Ann");
    EXPECT_EQ(stores.sim.Number(1), u"+441");
    EXPECT_EQ(stores.sim.Name(2), std::u16string(100, u'n'));
    EXPECT_EQ(stores.sim.Used(), 2u);
}

TEST_F(JobTest, SimWalkStopsAfterTheLastUsedEntry) {
    stores.sim.Put(1, u"A", u"1");
    stores.sim.Put(5, u"B", u"2");
    stores.sim.Put(9, u"C", u"3");
    BackupSimContacts(device, key, true);
    EXPECT_EQ(stores.sim.reads, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const ReadBack back = Parse(*File(base::kBackupFilePath));
    ASSERT_EQ(back.sim.size(), 3u);
    EXPECT_EQ(back.sim[0].name, u"A");
    EXPECT_EQ(back.sim[2].name, u"C");
    EXPECT_FALSE(back.deviceCount.has_value());
}

TEST_F(JobTest, TextsLongerThanTheFileHoldsAreCutAndCounted) {
    AddContacts(3);
    stores.contacts.contacts[0].texts[47] = std::u16string(7840, u'n');  // the note
    // Trimmed to the limit: not cut.
    stores.contacts.contacts[1].texts[47] = std::u16string(5000, u'n') + u"   \r\n";
    // A long "file as" name is counted once, not again in the field that repeats it.
    stores.contacts.contacts[2].texts[24] = std::u16string(5001, u'f');
    stores.sim.Put(1, std::u16string(120, u's'), u"1");
    EXPECT_EQ(BackupAllContacts(device, key), 3u);
    EXPECT_EQ(device.cutTexts, 3u);
    const ReadBack back = Parse(*File(base::kBackupFilePath));
    EXPECT_EQ(back.contacts[0].texts[47].size(), backupfile::kMaxTextFieldUnits);
    EXPECT_EQ(back.contacts[1].texts[47].size(), backupfile::kMaxTextFieldUnits);
    EXPECT_EQ(back.sim[0].name.size(), backupfile::kMaxSimTextUnits);

    device.cutTexts = 0;
    stores.sim.Put(1, u"Ann", u"1");
    BackupSimContacts(device, key, true);
    EXPECT_EQ(device.cutTexts, 0u);
}

TEST_F(JobTest, Item4Of10MissingKeepsTheCountsInAgreement) {
    AddContacts(10);
    stores.contacts.undeliverable = {4};
    EXPECT_EQ(BackupDeviceContacts(device, key, true), 9u);
    const auto check = CheckFile(base::kBackupFilePath);
    EXPECT_TRUE(check.whole()) << backupfile::ProblemName(check.problem);
    EXPECT_EQ(check.total, 9u);
    EXPECT_EQ(check.deviceCount, 9u);
    const ReadBack back = Parse(*File(base::kBackupFilePath));
    EXPECT_EQ(back.contacts[3].texts[1], u"First4");  // item 5 follows item 3
}

TEST_F(JobTest, UsedPlaceUnreadableWalksToTheLastPlace) {
    AddContacts(2);
    stores.sim.Put(1, u"A", u"1");
    stores.sim.Put(2, u"B", u"2");
    stores.sim.unreadable = {1};
    BackupAllContacts(device, key);
    EXPECT_EQ(stores.sim.reads.size(), 250u);
    const auto check = CheckFile(base::kBackupFilePath);
    EXPECT_TRUE(check.whole()) << backupfile::ProblemName(check.problem);
    EXPECT_EQ(check.total, 3u);
    EXPECT_EQ(check.simCount, 1u);
}

struct ShapeCase {
    const char* name;
    bool contacts, sim;
    std::size_t contactCount, simCount;
    std::vector<std::uint8_t> head;  // the file's first bytes
    std::size_t size;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class BackupAllShapeTest : public JobTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(BackupAllShapeTest, FileHoldsTheStoresThatOpened) {
    const ShapeCase& c = GetParam();
    stores.contacts.available = c.contacts;
    stores.sim.available = c.sim;
    AddContacts(c.contactCount);
    for (std::uint32_t i = 1; i <= c.simCount; ++i) stores.sim.Put(i, u"N", u"1");
    BackupAllContacts(device, key);
    const auto bytes = File(base::kBackupFilePath);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), c.size);
    ASSERT_GE(bytes->size(), c.head.size());
    EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), bytes->begin()));
    backupfile::MemorySource source(*bytes);
    const auto head = backupfile::ReadBackupHead(source);
    EXPECT_EQ(head.deviceCount, c.contacts ? c.contactCount : 0u);
    EXPECT_EQ(head.simCount, c.sim ? c.simCount : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BackupAllShapeTest,
    ::testing::Values(ShapeCase{"EmptyStoreNoSim",
                                true,
                                false,
                                0,
                                0,
                                {0, 0, 0, 0, 'D', 0, 'E', 0, 'V', 0, ':', 0, 0, 0, 0, 0},
                                16},
                      ShapeCase{"SimOnlyFiveEntries",
                                false,
                                true,
                                0,
                                5,
                                {5, 0, 0, 0, 'S', 0, 'I', 0, 'M', 0, ':', 0, 5, 0, 0, 0},
                                16 + 5 * 20},
                      ShapeCase{"EmptyStoreEmptySim",
                                true,
                                true,
                                0,
                                0,
                                {0, 0, 0,   0, 'D', 0, 'E', 0, 'V', 0, ':', 0, 0, 0,
                                 0, 0, 'S', 0, 'I', 0, 'M', 0, ':', 0, 0,   0, 0, 0},
                                28}),
    [](const auto& p) { return std::string(p.param.name); });

struct ReleaseCase {
    const char* name;
    bool fileBusy;
    bool fileLeft;
};

void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }

class BackupAllReleaseTest : public JobTest, public ::testing::WithParamInterface<ReleaseCase> {};

// Whether the file could be made or not, the contact store is logged off
// before the SIM Manager is deinitialised.
TEST_P(BackupAllReleaseTest, ContactStoreGoesBeforeTheSim) {
    const ReleaseCase& c = GetParam();
    AddContacts(2);
    stores.sim.Put(3, u"S", u"9");
    if (c.fileBusy) handheld->faults().Set("fs.busy:" + handheld::ToUtf8(base::kBackupFilePath));
    BackupAllContacts(device, key);
    EXPECT_EQ(stores.releases, (std::vector<std::string>{"logoff", "deinitialise"}));
    EXPECT_EQ(File(base::kBackupFilePath).has_value(), c.fileLeft);
}

INSTANTIATE_TEST_SUITE_P(Paths, BackupAllReleaseTest,
                         ::testing::Values(ReleaseCase{"FileWritten", false, true},
                                           ReleaseCase{"FileCannotBeOpened", true, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(JobTest, SimBackupOfEmptyPhonebookIs16Bytes) {
    BackupSimContacts(device, key, true);
    EXPECT_EQ(File(base::kBackupFilePath)->size(), 16u);
    EXPECT_TRUE(stores.sim.reads.empty());
}

TEST_F(JobTest, FileThatCannotBeWrittenIsNotLeftBehind) {
    AddContacts(3);
    handheld->faults().Set("fs.writefail:" + handheld::ToUtf8(base::kBackupFilePath));
    BackupDeviceContacts(device, key, true);
    EXPECT_FALSE(File(base::kBackupFilePath).has_value());
}

}  // namespace
}  // namespace kelvo::agent::testing

namespace kelvo::agent::testing {
namespace {

// A SIM backup that cannot be written whole is removed, but only after the
// SIM Manager has been deinitialised: the file goes last, as it came first.
TEST_F(JobTest, SimBackupThatCannotBeWrittenDeinitialisesBeforeTheFileGoes) {
    stores.sim.Put(1, u"A", u"1");
    handheld->faults().Set("fs.writefail:" + handheld::ToUtf8(base::kBackupFilePath));
    std::optional<bool> fileAtDeinitialise;
    stores.sim.onDeinitialise = [&] {
        fileAtDeinitialise = handheld->fileSystem().Attributes(base::kBackupFilePath) !=
                             handheld::INVALID_FILE_ATTRIBUTES;
    };
    BackupSimContacts(device, key, true);
    EXPECT_EQ(fileAtDeinitialise, std::optional<bool>(true));
    EXPECT_FALSE(File(base::kBackupFilePath).has_value());
}

}  // namespace
}  // namespace kelvo::agent::testing
