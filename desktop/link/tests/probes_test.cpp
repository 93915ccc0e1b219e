#include <gtest/gtest.h>
#include <kelvo/link/connect_device.h>
#include <kelvo/link/probes.h>

#include <fstream>

#include "device_fixture.h"

namespace kelvo::link {
namespace {

class SimReadyTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        Serve();
        ASSERT_TRUE(ConnectDevice());
    }
    void SetPhoneStatus(std::uint32_t status) {
        handheld::RegKey key;
        ASSERT_EQ(device_->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE,
                                                u"System\\State\\Phone", key),
                  0u);
        ASSERT_EQ(key.SetDword(u"Status", status), 0u);
    }
};

TEST_F(SimReadyTest, FollowsTheNoCardAndLockedBits) {
    struct Case {
        std::uint32_t status;
        bool ready;
    } cases[] = {
        {0x00, true},        {0x01, true},         {0x04 | 0x08 | 0x20, true},
        {0xFFFFFFEDu, true}, {0x02, false},        {0x10, false},
        {0x12, false},       {0x02 | 0x40, false}, {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SetPhoneStatus(c.status);
        EXPECT_EQ(IsSimReady(), c.ready) << std::hex << c.status;
    }
}

TEST_F(SimReadyTest, WithoutThePhoneStatusTheSimIsNotReady) {
    EXPECT_FALSE(IsSimReady()) << "no key";
    handheld::RegKey key;
    ASSERT_EQ(
        device_->registry().CreateKey(handheld::HKEY_LOCAL_MACHINE, u"System\\State\\Phone", key),
        0u);
    EXPECT_FALSE(IsSimReady()) << "no value";
    CeRapiUninit();
    SetPhoneStatus(0);
    EXPECT_FALSE(IsSimReady()) << "no connection";
}

class BackupCountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kelvo-counts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path File(const std::vector<std::uint8_t>& bytes) {
        std::string name = "f";
        name += std::to_string(next_++);
        name += ".cvs";
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path dir_;
    int next_ = 0;
};

std::vector<std::uint8_t> U32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}
std::vector<std::uint8_t> Tag(const char* text) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(text[i]));
        bytes.push_back(0);
    }
    return bytes;
}
std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(BackupCountsTest, CountsFromTheHeadOfTheFile) {
    const std::vector<std::uint8_t> record(40, 0xAB);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::int32_t handheld, sim;
    } cases[] = {
        {"both sections", Join({U32(5), Tag("DEV:"), U32(3), record, Tag("SIM:"), U32(2), record}),
         3, 2},
        {"device only", Join({U32(4), Tag("DEV:"), U32(4), record}), 4, 0},
        {"SIM only", Join({U32(6), Tag("SIM:"), U32(6), record}), 0, 6},
        {"total only", U32(9), 0, 9},
        {"empty file", {}, 0, 0},
        {"shorter than the total", {7, 0, 0}, 0, 0},
        {"tag cut short", Join({U32(2), {'D', 0, 'E', 0}}), 0, 2},
        {"device count cut short", Join({U32(2), Tag("DEV:"), {1, 0}}), 0, 2},
        {"lower-case tag", Join({U32(2), Tag("dev:"), U32(2)}), 0, 2},
        {"more device contacts than the total", Join({U32(1), Tag("DEV:"), U32(3)}), 3, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BackupCounts counts = ReadBackupCounts(File(c.bytes));
        EXPECT_EQ(counts.handheld, c.handheld);
        EXPECT_EQ(counts.sim, c.sim);
    }
}

TEST_F(BackupCountsTest, UnreadableFileCountsNothing) {
    const BackupCounts missing = ReadBackupCounts(dir_ / "missing.cvs");
    EXPECT_EQ(missing.handheld, 0);
    EXPECT_EQ(missing.sim, 0);
    const BackupCounts folder = ReadBackupCounts(dir_);
    EXPECT_EQ(folder.handheld, 0);
    EXPECT_EQ(folder.sim, 0);
}

}  // namespace
}  // namespace kelvo::link
