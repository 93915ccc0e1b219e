// Jobs cut short, by kill -9 of `kelvo` or of the agent, or by a pull: what
// they leave is cleared by the next job, and what they say is what happened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string_view>
#include <thread>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class InterruptedJobs : public ServedKelvoTest {
protected:
    InterruptedJobs()
        : ServedKelvoTest("kelvo-interrupted", {"--contacts", "8", "--sim-entries", "2"}) {}

    std::filesystem::path DataFolder() const { return base_ / "data" / "Kelvo Assistant"; }
    // The hidden files in `folder`: the pending files of jobs.
    static std::vector<std::string> Hidden(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().filename().string().starts_with('.'))
                names.push_back(entry.path().filename().string());
        return names;
    }
};

// kelvo killed while its agent backs up: the pending file it made beside
// the target stays, and the next job that writes there takes it away at
// once, as nobody writes it any more.
struct KilledWriter {
    const char* name;
    std::vector<std::string> args;  // "FILE" stands for the test's backup
    const char* agentCommand;
    bool inDataFolder;  // the pending file lies beside a safety copy
};

void PrintTo(const KilledWriter& c, std::ostream* out) { *out << c.name; }

class AKilledJobsPendingFile : public InterruptedJobs,
                               public ::testing::WithParamInterface<KilledWriter> {};

TEST_P(AKilledJobsPendingFile, GoesWithTheNextJobThatWritesBesideIt) {
    const auto file = base_ / "out.cvs";
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", file.string()}).exitCode, 0);
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "FILE") arg = file.string();
    const std::filesystem::path folder = GetParam().inDataFolder ? DataFolder() : base_;

    SetFault("pim.delay", "300");
    auto killed = StartKelvo(args);
    ASSERT_TRUE(AgentRunning(GetParam().agentCommand));
    killed->Signal(SIGKILL);
    EXPECT_EQ(killed->Wait().exitCode, 128 + SIGKILL);
    ASSERT_EQ(Hidden(folder).size(), 1u);
    ASSERT_TRUE(handheld_->WaitUntilQuiet());
    ClearFault("pim.delay");

    const ProgramRun next = Kelvo(args);
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_THAT(Hidden(folder), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, AKilledJobsPendingFile,
    ::testing::Values(
        KilledWriter{"Backup", {"backup", "--device", "--sim", "FILE"}, "BackupAll", false},
        KilledWriter{"SafetyCopy", {"restore", "--yes", "FILE"}, "BackupAll", true}),
    [](const auto& param) { return std::string(param.param.name); });

// The handheld pulled while it hands over its contacts for the safety copy:
// nothing was restored, and kelvo says the handheld is missing (exit 3), as
// after any other pull.
TEST_F(InterruptedJobs, APullDuringTheSafetyCopyIsAMissingHandheld) {
    const auto file = base_ / "out.cvs";
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", file.string()}).exitCode, 0);
    ASSERT_EQ(handheld_->Handheld({"contacts", "add", "FirstName=Zed"}).exitCode, 0);
    const std::string before = handheld_->Holdings();
    SetFault("pim.delay", "300");
    auto restore = StartKelvo({"restore", "--yes", file.string()});
    ASSERT_TRUE(AgentRunning("BackupAll"));
    handheld_->Kill();
    const ProgramRun pulled = restore->Wait();
    EXPECT_EQ(pulled.exitCode, 3) << pulled.err;
    EXPECT_THAT(
        pulled.err,
        EndsWith("\nkelvo restore: Nothing was restored: the contacts on the handheld could not be "
                 "saved first, so they were left as they were. Device is not connected, please try "
                 "again.\n"));
    EXPECT_THAT(pulled.out, Not(HasSubstr("Restore complete.")));
    EXPECT_THAT(Hidden(DataFolder()), IsEmpty());
    ASSERT_TRUE(handheld_->WaitUntilQuiet());
    EXPECT_EQ(handheld_->Holdings(), before);
}

// The agent of a job killed with kill -9, round after round: its job ends
// at once saying so, not at the stall limit a minute later, and the next
// job goes as soon as it is asked for.
struct KilledAgent {
    const char* name;
    std::vector<std::string> args;  // "FILE" stands for a backup of the test's
    const char* agentCommand;
    const char* slowFault;  // keeps the agent at work for a few seconds
};

void PrintTo(const KilledAgent& c, std::ostream* out) { *out << c.name; }

class AKilledAgent : public InterruptedJobs, public ::testing::WithParamInterface<KilledAgent> {
protected:
    // The live agent's process id on the host: the handheld's processes are
    // the host's.
    pid_t AgentPid(const std::string& command) const {
        for (int tries = 0; tries < 3000; ++tries) {
            const std::string ps = handheld_->Handheld({"ps"}).out;
            for (std::string_view rest = ps; !rest.empty();) {
                const std::string_view line = rest.substr(0, rest.find('\n'));
                rest.remove_prefix(std::min(rest.size(), line.size() + 1));
                if (line.find("Tolvane.exe " + command) != std::string_view::npos)
                    return static_cast<pid_t>(
                        std::stol(std::string(line.substr(0, line.find(' ')))));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
};

TEST_P(AKilledAgent, EndsItsJobAtOnceAndTheNextJobGoes) {
    const auto file = base_ / "out.cvs";
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", file.string()}).exitCode, 0);
    std::vector<std::string> args = GetParam().args;
    for (std::string& arg : args)
        if (arg == "FILE") arg = file.string();
    std::vector<std::string> bounded{"/usr/bin/timeout", "30", KELVO_PATH, "--socket",
                                     handheld_->socket().string()};
    bounded.insert(bounded.end(), args.begin(), args.end());

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SetFault(GetParam().slowFault, "3000");
        BackgroundProgram killed(environment_, bounded, base_);
        ASSERT_TRUE(killed.started());
        const pid_t agent = AgentPid(GetParam().agentCommand);
        ASSERT_GT(agent, 0);
        ASSERT_EQ(kill(agent, SIGKILL), 0);
        const ProgramRun ended = killed.Wait();
        EXPECT_EQ(ended.exitCode, 1) << ended.err;  // 124 when it waited out the limit
        EXPECT_THAT(ended.err, HasSubstr("the program on the handheld stopped answering"));

        ClearFault(GetParam().slowFault);
        const ProgramRun next = RunProgramIn(environment_, bounded);
        EXPECT_EQ(next.exitCode, 0) << next.err;
        ASSERT_TRUE(handheld_->WaitUntilQuiet());
    }
}

// kelvo killed during a network job, its agent left at work: two network
// jobs asked for meanwhile both wait for that agent to end, then start
// together. One has the handheld and finishes, the other is told it is busy;
// neither waits out the stall limit because the other reset the status key
// under it.
TEST_F(InterruptedJobs, JobsWaitingForAKilledJobsAgentDoNotStallEachOther) {
    std::vector<std::string> bounded{
        "/usr/bin/timeout",           "30",      KELVO_PATH, "--socket",
        handheld_->socket().string(), "network", "0",        "0"};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SetFault("connmgr.provision.delay", "1500");
        auto killed = StartKelvo({"network", "0", "0"});
        ASSERT_TRUE(AgentRunning("NetWork"));
        killed->Signal(SIGKILL);
        killed->Wait();
        ClearFault("connmgr.provision.delay");
        auto one =
            std::async(std::launch::async, [&] { return RunProgramIn(environment_, bounded); });
        auto two =
            std::async(std::launch::async, [&] { return RunProgramIn(environment_, bounded); });
        for (const ProgramRun& run : {one.get(), two.get()}) {
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 4) << run.exitCode << run.err;
            EXPECT_THAT(run.err, Not(HasSubstr("stopped answering")));
        }
        ASSERT_TRUE(handheld_->WaitUntilQuiet());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, AKilledAgent,
    ::testing::Values(
        KilledAgent{"Network", {"network", "0", "0"}, "NetWork", "connmgr.provision.delay"},
        KilledAgent{"Backup", {"backup", "--device", "--sim", "FILE"}, "BackupAll", "pim.delay"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kelvo::e2e
