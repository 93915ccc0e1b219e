// The network settings job against a scripted handheld: which operators
// send a package, what the user is shown, the wait cursor on every path,
// repainting during the wait, and the end of an agent that never finishes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/jobs/network_job.h>
#include <stdlib.h>

#include "fake_device.h"
#include "fake_resources.h"
#include "job_test_support.h"

namespace kelvo::jobs::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RecordingUi final : public INetworkJobUi {
public:
    void ShowNoDevice() override { shown.push_back("no-device"); }
    void BeginWaitCursor() override { ++cursorDepth, shown.push_back("wait"); }
    void EndWaitCursor() override { --cursorDepth, shown.push_back("normal"); }
    void PumpEvents() override { ++pumps; }
    void ShowOperatorNote() override { shown.push_back("note"); }
    void ShowCompletion() override { shown.push_back("complete"); }
    void ShowNoSettings(OperatorChoice choice) override {
        shown.push_back("no-settings " + std::to_string(choice.country) + " " +
                        std::to_string(choice.op));
    }
    void ShowFailure(const link::JobOutcome& outcome) override {
        shown.push_back("failure");
        failure = outcome;
    }
    link::JobOutcome failure;

    std::vector<std::string> shown;
    int cursorDepth = 0;
    int pumps = 0;
};

class NetworkJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TMPDIR", temp_.path().c_str(), 1);
        for (int id = 1728; id <= 1733; ++id)
            resources_.Add("CPF", id, Pattern(1'932 + static_cast<std::size_t>(id - 1728), 1));
        device_.agentScript = {{}, {}, {{u"NetworkFlag", 1}}};
    }
    void TearDown() override { unsetenv("TMPDIR"); }
    NetworkJobResult Run(int country, int op) {
        const NetworkJobResult result =
            RunNetworkJob(device_, resources_, ui_, {country, op}, kTiming);
        EXPECT_EQ(ui_.cursorDepth, 0);
        EXPECT_EQ(device_.openHandles, 0);
        EXPECT_EQ(device_.openKeys, 0);
        EXPECT_THAT(temp_.Names(), IsEmpty());  // the package's copy went with its folder
        return result;
    }

    TempFolder temp_;
    FakeDevice device_;
    FakeResources resources_;
    RecordingUi ui_;
};

TEST_F(NetworkJobTest, SendsTheOperatorsPackageAndWaitsForTheAgent) {
    device_.status[u"NetworkFlag"] = 1;  // left by an interrupted run
    EXPECT_EQ(Run(0, 3), NetworkJobResult::Applied);
    EXPECT_EQ(device_.files[std::u16string(base::kPackageFilePath)], Pattern(1'935, 1));
    EXPECT_THAT(device_.commands, ElementsAre(u"NetWork"));
    // The window was given its turn around every slice of the waits.
    EXPECT_GT(ui_.pumps, device_.sleeps);
    EXPECT_EQ(device_.status[u"NetworkFlag"], 0u);
    EXPECT_THAT(ui_.shown, ElementsAre("wait", "normal", "complete"));
}

TEST_F(NetworkJobTest, ClearsTheFlagBeforeTheAgentStartsAndAfterItEnds) {
    device_.status[u"NetworkFlag"] = 1;  // left by an interrupted run
    // An agent that takes a poll and a half before it is done.
    device_.agentScript.assign(15, {});
    device_.agentScript.push_back({{u"NetworkFlag", 1}});
    EXPECT_EQ(Run(0, 0), NetworkJobResult::Applied);
    // The package is on the handheld before the agent is looked for; the
    // progress values are not the network job's to write.
    EXPECT_THAT(device_.log,
                ElementsAre("connect", "processes Tolvane.exe", "create \\Windows\\TarvikCPF.cpf",
                            "write 1932", "agent", "set NetworkFlag=0",
                            "start \\Windows\\Tolvane.exe NetWork", "set NetworkFlag=0"));
    // The stale 1 did not end the wait at the first reading; the agent's own
    // 1 ended it at the first reading after it was written (pauses are cut
    // into slices of 20 ms: 10, 20, 50 = 20 + 20 + 10, 100 = 5 × 20, 200).
    EXPECT_EQ(device_.sleeps, 1 + 1 + 3 + 5 + 10);
}

struct Unpackaged {
    const char* name;
    int country;
    int op;
    std::vector<std::string> shown;
};

void PrintTo(const Unpackaged& c, std::ostream* os) { *os << c.name; }

class NetworkJobWithoutPackage : public NetworkJobTest,
                                 public ::testing::WithParamInterface<Unpackaged> {};

// Nothing changed, so no completion (nor TIM's note on finishing the set-up)
// is shown: the user is told that no settings are known.
TEST_P(NetworkJobWithoutPackage, SendsNothingAndSaysNoSettingsAreKnown) {
    EXPECT_EQ(Run(GetParam().country, GetParam().op), NetworkJobResult::NoPackage);
    EXPECT_TRUE(device_.files.empty());
    EXPECT_THAT(device_.commands, IsEmpty());
    EXPECT_THAT(ui_.shown, ::testing::ElementsAreArray(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(
    Operators, NetworkJobWithoutPackage,
    ::testing::Values(Unpackaged{"tim", 2, 2, {"no-settings 2 2"}},
                      Unpackaged{"other", 1, 0, {"no-settings 1 0"}},
                      Unpackaged{"same_operator_other_country", 2, 1, {"no-settings 2 1"}}),
    [](const ::testing::TestParamInfo<Unpackaged>& param) { return param.param.name; });

TEST_F(NetworkJobTest, NoHandheldShowsOnlyItsBox) {
    device_.connects = false;
    EXPECT_EQ(Run(0, 0), NetworkJobResult::NoDevice);
    EXPECT_THAT(ui_.shown, ElementsAre("no-device"));
}

struct NetworkFault {
    const char* name;
    std::function<void(FakeDevice&, TempFolder&)> arrange;
    bool packageSent;
    link::JobFailure failure;
};

void PrintTo(const NetworkFault& c, std::ostream* os) { *os << c.name; }

class NetworkJobFaults : public NetworkJobTest,
                         public ::testing::WithParamInterface<NetworkFault> {};

TEST_P(NetworkJobFaults, EndWithAMessageNamingTheFailure) {
    GetParam().arrange(device_, temp_);
    EXPECT_EQ(Run(0, 0), NetworkJobResult::Failed);
    EXPECT_THAT(ui_.shown, ElementsAre("wait", "normal", "failure"));
    EXPECT_EQ(ui_.failure.failure, GetParam().failure);
    EXPECT_EQ(device_.files.contains(std::u16string(base::kPackageFilePath)),
              GetParam().packageSent);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NetworkJobFaults,
    ::testing::Values(
        NetworkFault{"temp_folder_unusable",
                     [](FakeDevice&, TempFolder& folder) {
                         setenv("TMPDIR", (folder.path() / "missing").c_str(), 1);
                     },
                     false, link::JobFailure::LocalFile},
        NetworkFault{"handheld_file_not_created",
                     [](FakeDevice& d, TempFolder&) { d.createFailures = 1; }, false,
                     link::JobFailure::HandheldFile},
        NetworkFault{"write_fails", [](FakeDevice& d, TempFolder&) { d.writeFailsAtCall = 0; },
                     true, link::JobFailure::HandheldFile},
        NetworkFault{"agent_not_deployed",
                     [](FakeDevice& d, TempFolder&) { d.agentDeploys = false; }, true,
                     link::JobFailure::HandheldFile},
        NetworkFault{"agent_cannot_start",
                     [](FakeDevice& d, TempFolder&) { d.processStarts = false; }, true,
                     link::JobFailure::HandheldFile},
        NetworkFault{"key_cannot_be_opened",
                     [](FakeDevice& d, TempFolder&) { d.keyCreates = false; }, true,
                     link::JobFailure::HandheldFile},
        NetworkFault{"flag_unreadable",
                     [](FakeDevice& d, TempFolder&) { d.unreadable.insert(u"NetworkFlag"); }, true,
                     link::JobFailure::Other},
        NetworkFault{"agent_never_finishes",
                     [](FakeDevice& d, TempFolder&) { d.agentScript.clear(); }, true,
                     link::JobFailure::AgentStopped},
        // Another job runs on the handheld: nothing is sent.
        NetworkFault{"handheld_busy",
                     [](FakeDevice& d, TempFolder&) {
                         d.agents = {{77, u"Restore"}};
                     },
                     false, link::JobFailure::Busy},
        // The agent found one when it started, and refused.
        NetworkFault{"agent_refuses", [](FakeDevice& d, TempFolder&) { d.agentAccepts = false; },
                     true, link::JobFailure::Busy},
        NetworkFault{"package_not_applied",
                     [](FakeDevice& d, TempFolder&) {
                         d.agentScript = {{{u"JobResult", 8}, {u"NetworkFlag", 1}}};
                     },
                     true, link::JobFailure::AgentFailed}),
    [](const ::testing::TestParamInfo<NetworkFault>& param) { return param.param.name; });

TEST(ParseSelectionKey, ReadsCountryAndOperator) {
    struct Case {
        const char* key;
        std::optional<std::pair<int, int>> expected;
    };
    for (const Case& c :
         {Case{"Item_0_0", std::pair{0, 0}}, Case{"Item_2_2", std::pair{2, 2}},
          Case{"Item_12_15", std::pair{12, 15}}, Case{"Item_3", std::nullopt},
          Case{"Item__1", std::nullopt}, Case{"Item_a_1", std::nullopt}, Case{"", std::nullopt},
          Case{"Item_64_0", std::nullopt}, Case{"Item_2_16", std::nullopt},
          Case{"Item_-1_2", std::nullopt}, Case{"Item_99999999999_1", std::nullopt}}) {
        const std::optional<OperatorChoice> choice = ParseSelectionKey(c.key);
        ASSERT_EQ(choice.has_value(), c.expected.has_value()) << c.key;
        if (choice) {
            EXPECT_EQ(choice->country, c.expected->first) << c.key;
            EXPECT_EQ(choice->op, c.expected->second) << c.key;
        }
    }
    EXPECT_EQ(PackageIdFor({0, 0}), 1728);
    EXPECT_EQ(PackageIdFor({2, 2}), 1762);
}

}  // namespace
}  // namespace kelvo::jobs::testing
