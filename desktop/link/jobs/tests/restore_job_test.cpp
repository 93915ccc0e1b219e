// The restore job against a scripted handheld: the file sent whole before
// the agent starts, the tries while the handheld keeps the file busy, and
// "OddCount".
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <jobs/restore_job.h>

#include "fake_device.h"
#include "fake_progress.h"
#include "temp_folder.h"

namespace kelvo::jobs::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr JobTiming kTiming{std::chrono::milliseconds(200), std::chrono::milliseconds(2'000), 3,
                            std::chrono::milliseconds(1'000)};

class RestoreJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = folder_.path() / "Mine.cvs";
        WriteBytes(source_, Pattern(1'048'576 + 5, 3));
        device_.agentScript = {
            {{u"RestoreFlag", 1}, {u"TotalItem", 2}}, {{u"CurItem", 2}}, {{u"RestoreFlag", 2}}};
    }
    std::vector<int> Run() {
        FakeProgress progress(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
        RunRestoreJob(progress, device_, kTiming);
        EXPECT_EQ(device_.openHandles, 0);
        EXPECT_EQ(device_.openKeys, 0);
        return progress.results;
    }
    const std::vector<std::uint8_t>& OnHandheld() {
        return device_.files[std::u16string(kRestoreFilePath)];
    }

    TempFolder folder_;
    std::filesystem::path source_;
    FakeDevice device_;
};

TEST_F(RestoreJobTest, SendsTheFileThenRunsTheAgent) {
    EXPECT_THAT(Run(), ElementsAre(link::IDOK));
    EXPECT_EQ(OnHandheld(), ReadBytes(source_));
    EXPECT_THAT(device_.commands, ElementsAre(u"Restore"));
    EXPECT_THAT(
        device_.log,
        ElementsAre("connect", "create \\Windows\\RestoreContacts.cvs", "write 1048576", "write 5",
                    "agent", "set TotalItem=0", "set CurItem=0", "set RestoreFlag=0",
                    "start \\Windows\\Tolvane.exe Restore", "set RestoreFlag=0"));
}

TEST_F(RestoreJobTest, AnEmptyFileIsSentAndTheAgentStarted) {
    WriteBytes(source_, {});
    EXPECT_THAT(Run(), ElementsAre(link::IDOK));
    EXPECT_THAT(OnHandheld(), IsEmpty());
    EXPECT_THAT(device_.commands, ElementsAre(u"Restore"));
}

TEST_F(RestoreJobTest, TriesABusyHandheldFileAgainEverySecond) {
    device_.createFailures = 3;
    EXPECT_THAT(Run(), ElementsAre(link::IDOK));
    EXPECT_EQ(device_.createFileCalls, 4);
    EXPECT_EQ(OnHandheld(), ReadBytes(source_));
}

TEST_F(RestoreJobTest, CancelDoesNotCutTheTriesShort) {
    device_.createFailures = 3;
    FakeProgress progress(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
    device_.onSleep = [&progress](int) { progress.RequestCancel(); };
    RunRestoreJob(progress, device_, kTiming);
    EXPECT_THAT(progress.results, ElementsAre(link::IDCANCEL));
    EXPECT_EQ(device_.createFileCalls, 4);
    EXPECT_THAT(device_.commands, IsEmpty());
}

TEST_F(RestoreJobTest, GivesUpAfterTheLastTry) {
    device_.createFailures = 1'000;
    EXPECT_THAT(Run(), ElementsAre(link::IDCANCEL));
    EXPECT_EQ(device_.createFileCalls, 1 + kTiming.createRetries);
    EXPECT_THAT(device_.commands, IsEmpty());
}

TEST_F(RestoreJobTest, AHandheldThatWentAwayIsNotTriedAgain) {
    device_.connectionLost = true;
    EXPECT_THAT(Run(), ElementsAre(link::IDCANCEL));
    EXPECT_EQ(device_.createFileCalls, 1);
    EXPECT_EQ(device_.sleeps, 0);
}

// The source path is passed by reference so that a case can change it before Run uses it.
struct RestoreFault {
    const char* name;
    std::function<void(FakeDevice&, std::filesystem::path&)> arrange;
};

void PrintTo(const RestoreFault& c, std::ostream* os) { *os << c.name; }

class RestoreJobFaults : public RestoreJobTest,
                         public ::testing::WithParamInterface<RestoreFault> {};

TEST_P(RestoreJobFaults, EndWithCancel) {
    GetParam().arrange(device_, source_);
    EXPECT_THAT(Run(), ElementsAre(link::IDCANCEL));
    // Only a file that arrived whole is ever restored from.
    if (GetParam().name != std::string("agent_stops")) {
        EXPECT_THAT(device_.commands, IsEmpty());
    }
}

// Keeping one script step leaves an agent that reports its start and then writes nothing more.
// Write calls count from 0, so call 1 is the second block, the 5 bytes after the first 1048576.
INSTANTIATE_TEST_SUITE_P(
    Faults, RestoreJobFaults,
    ::testing::Values(
        RestoreFault{"no_handheld",
                     [](FakeDevice& d, std::filesystem::path&) { d.connects = false; }},
        RestoreFault{"missing_backup_file",
                     [](FakeDevice&, std::filesystem::path& p) { p += ".gone"; }},
        RestoreFault{"agent_not_deployed",
                     [](FakeDevice& d, std::filesystem::path&) { d.agentDeploys = false; }},
        RestoreFault{"agent_stops",
                     [](FakeDevice& d, std::filesystem::path&) { d.agentScript.resize(1); }},
        RestoreFault{"write_fails_in_second_block",
                     [](FakeDevice& d, std::filesystem::path&) { d.writeFailsAtCall = 1; }}),
    [](const ::testing::TestParamInfo<RestoreFault>& param) { return param.param.name; });

TEST_F(RestoreJobTest, ACancelWhileSendingStartsNoAgent) {
    FakeProgress progress(link::JobInputs{link::JobMode::Restore, u"", source_, true, true});
    device_.onWrite = [&progress](int) { progress.RequestCancel(); };
    RunRestoreJob(progress, device_, kTiming);
    EXPECT_THAT(progress.results, ElementsAre(link::IDCANCEL));
    EXPECT_EQ(OnHandheld().size(), 1'048'576u);  // stopped after the first block
    EXPECT_THAT(device_.commands, IsEmpty());
}

TEST(ReadOddCount, ReadsTheValueOrZero) {
    struct Case {
        bool keyExists;
        std::optional<std::uint32_t> value;
        std::int32_t expected;
    };
    // A missing key gives 0 even with a value of 5 stored, and so does a key without the value.
    // The number is read as signed, so 0xFFFFFFFF comes back as -1.
    for (const Case& c : {Case{false, 5u, 0}, Case{true, std::nullopt, 0}, Case{true, 0u, 0},
                          Case{true, 1u, 1}, Case{true, 2u, 2}, Case{true, 0xFFFFFFFFu, -1}}) {
        FakeDevice device;
        device.statusKeyExists = c.keyExists;
        if (c.value) device.status[u"OddCount"] = *c.value;
        EXPECT_EQ(ReadOddCount(device), c.expected);
        // The key must be closed again even when the value is missing.
        EXPECT_EQ(device.openKeys, 0);
    }
}

}  // namespace
}  // namespace kelvo::jobs::testing
