// One process writes a value again and again while this one reads it: every
// read must succeed and show one whole write.
#include <gtest/gtest.h>

#include <chrono>

#include "test_handheld.h"

namespace handheld {
namespace {

using testing::HandheldTest;

class RegistryStressTest : public HandheldTest {};

TEST_F(RegistryStressTest, ReaderNeverSeesAFailedOrTornValueWhileAnotherProcessWrites) {
    InstallHelper(u"\\Windows\\Helper.exe");
    RegKey key;
    ASSERT_EQ(hh_->registry().CreateKey(HKEY_LOCAL_MACHINE, u"Test", key), ERROR_SUCCESS);
    ASSERT_EQ(key.SetBinary(u"Pattern", std::vector<std::uint8_t>(4096, 0)), ERROR_SUCCESS);
    ASSERT_EQ(key.SetDword(u"Round", 0), ERROR_SUCCESS);

    constexpr int kRounds = 4000;
    std::uint32_t error = 0;
    auto writer = hh_->processes().Start(u"\\Windows\\Helper.exe",
                                         u"regwrite " + std::u16string(u"4000"), &error);
    ASSERT_TRUE(writer) << error;

    // A second handheld object: its own SQLite connection, like another reader process.
    auto reader = Handheld::Open(dir_);
    ASSERT_TRUE(reader);
    RegKey readKey;
    ASSERT_EQ(reader->registry().OpenKey(HKEY_LOCAL_MACHINE, u"Test", readKey), ERROR_SUCCESS);

    long reads = 0;
    std::uint32_t lastRound = 0;
    std::uint8_t lastByte = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (writer->ExitCode() == STILL_ACTIVE && std::chrono::steady_clock::now() < giveUp) {
        RegValue pattern;
        ASSERT_EQ(readKey.QueryValue(u"Pattern", pattern), ERROR_SUCCESS) << "read " << reads;
        ASSERT_EQ(pattern.type, REG_BINARY);
        ASSERT_EQ(pattern.data.size(), 4096u);
        for (const auto byte : pattern.data)
            ASSERT_EQ(byte, pattern.data[0]) << "torn read " << reads;
        // Writes come in order: a later read never shows an older round.
        ASSERT_TRUE(pattern.data[0] >= lastByte || (lastByte > 200 && pattern.data[0] < 56));
        lastByte = pattern.data[0];
        std::uint32_t round = 0;
        ASSERT_EQ(readKey.QueryDword(u"Round", round), ERROR_SUCCESS);
        ASSERT_GE(round, lastRound);
        lastRound = round;
        ++reads;
    }
    if (writer->ExitCode() == STILL_ACTIVE) writer->Terminate(1);
    ASSERT_EQ(writer->Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(writer->ExitCode(), 0u);
    EXPECT_GT(reads, 0);
    std::uint32_t finalRound = 0;
    ASSERT_EQ(readKey.QueryDword(u"Round", finalRound), ERROR_SUCCESS);
    EXPECT_EQ(finalRound, static_cast<std::uint32_t>(kRounds));
}

}  // namespace
}  // namespace handheld
