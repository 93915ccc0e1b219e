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

    // A second handheld object: its own SQLite connection, like another reader
    // process. Opened before the writer starts, so reading begins while it writes.
    auto reader = Handheld::Open(dir_);
    ASSERT_TRUE(reader);
    RegKey readKey;
    ASSERT_EQ(reader->registry().OpenKey(HKEY_LOCAL_MACHINE, u"Test", readKey), ERROR_SUCCESS);

    constexpr int kRounds = 4000;
    std::uint32_t error = 0;
    auto writer = hh_->processes().Start(u"\\Windows\\Helper.exe",
                                         u"regwrite " + std::u16string(u"4000"), &error);
    ASSERT_TRUE(writer) << error;

    long reads = 0;
    std::uint32_t lastRound = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (writer->ExitCode() == STILL_ACTIVE && std::chrono::steady_clock::now() < giveUp) {
        RegValue pattern;
        ASSERT_EQ(readKey.QueryValue(u"Pattern", pattern), ERROR_SUCCESS) << "read " << reads;
        ASSERT_EQ(pattern.type, REG_BINARY);
        ASSERT_EQ(pattern.data.size(), 4096u);
        for (const auto byte : pattern.data)
            ASSERT_EQ(byte, pattern.data[0]) << "torn read " << reads;
        std::uint32_t round = 0;
        ASSERT_EQ(readKey.QueryDword(u"Round", round), ERROR_SUCCESS);
        ASSERT_GE(round, lastRound);
        // The writer sets Pattern to round r (byte r mod 256) and then Round to
        // r. So the pattern read here is of a round no older than the last
        // Round read before it and at most one past the Round read after it:
        // a read from an old snapshot shows a byte outside that span.
        bool inSpan = false;
        for (std::uint32_t r = lastRound; r <= round + 1 && !inSpan; ++r)
            inSpan = static_cast<std::uint8_t>(r) == pattern.data[0];
        ASSERT_TRUE(inSpan) << "pattern byte " << int{pattern.data[0]} << " after round "
                            << lastRound << ", before round " << round << ", read " << reads;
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
