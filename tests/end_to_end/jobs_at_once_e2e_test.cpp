// Jobs that start together on one handheld, and a handheld whose remote
// API serves as many sessions as it can: one job wins and finishes whole,
// every other is told the handheld is busy (exit 4) and changed nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/base/unique_fd.h>
#include <kelvo/jobs/remote_handheld_link.h>
#include <kelvo/link/rapi.h>
#include <kelvo/link/testing/served_handheld.h>
#include <kelvo/testing/scoped_variable.h>
#include <kelvo/wire/frame_io.h>
#include <kelvo/wire/messages.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <regex>
#include <string_view>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;
namespace wire = kelvo::wire;

// What a job that lost says: the job it lost to when it could see it run,
// else that some job has the handheld; nothing was changed either way.
std::string BusyLine(const std::string& verb) {
    return "kelvo " + verb +
           ": the handheld is busy with (another job; nothing was changed|(a backup|a restore|a "
           "network settings update) \\(started [0-9:?]+\\); try again when it has finished)\n$";
}

// Rounds of a race: a few here, many in the soak (KELVO_RACE_ROUNDS).
int RaceRounds() {
    const char* rounds = getenv("KELVO_RACE_ROUNDS");
    return rounds != nullptr && atoi(rounds) > 0 ? atoi(rounds) : 3;
}

class JobsAtOnce : public ServedKelvoTest {
protected:
    JobsAtOnce()
        : ServedKelvoTest("kelvo-at-once",
                          {"--contacts", "12", "--sim-entries", "2", "--sim-places", "10"}) {}
};

// Jobs started at the same moment, round after round: in each, one or more
// finish whole (one after another), and every other says the handheld is
// busy and wrote nothing; the handheld holds one whole set of contacts.
struct Race {
    const char* name;
    std::vector<std::vector<std::string>> jobs;  // "A" and "B" stand for the two sets
};

void PrintTo(const Race& race, std::ostream* out) { *out << race.name; }

class AJobRace : public JobsAtOnce, public ::testing::WithParamInterface<Race> {};

TEST_P(AJobRace, HasOneWinnerAtATimeAndEveryLoserIsBusy) {
    const auto setA = base_ / "a.cvs";
    const auto setB = base_ / "b.cvs";
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", setA.string()}).exitCode, 0);
    const std::string holdingsA = handheld_->Holdings();
    ASSERT_EQ(handheld_->Handheld({"contacts", "add", "FirstName=Zed"}).exitCode, 0);
    ASSERT_EQ(Kelvo({"backup", "--device", "--sim", setB.string()}).exitCode, 0);
    const std::string holdingsB = handheld_->Holdings();
    // Slow enough that every job starts while the first still runs.
    SetFault("pim.delay", "20");

    int winners = 0;
    int losers = 0;
    for (int round = 0; round < RaceRounds(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::vector<std::string>> jobs = GetParam().jobs;
        std::vector<std::filesystem::path> targets;
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            for (std::string& arg : jobs[k]) {
                if (arg == "A") arg = setA.string();
                if (arg == "B") arg = setB.string();
                if (arg == "OUT") {
                    targets.push_back(
                        base_ / ("out" + std::to_string(round) + "-" + std::to_string(k) + ".cvs"));
                    arg = targets.back().string();
                }
            }
        }
        std::vector<std::future<ProgramRun>> started;
        for (const auto& job : jobs)
            started.push_back(std::async(std::launch::async, [this, job] { return Kelvo(job); }));
        for (std::size_t k = 0; k < started.size(); ++k) {
            const ProgramRun run = started[k].get();
            const std::string& verb = jobs[k].front();
            if (run.exitCode == 0) {
                ++winners;
                EXPECT_THAT(run.out, HasSubstr(verb == "backup"    ? "Backup operation completed"
                                               : verb == "restore" ? "Restore complete."
                                                                   : "settings complete."));
                continue;
            }
            ++losers;
            EXPECT_EQ(run.exitCode, 4) << run.err;
            EXPECT_THAT(run.err, ContainsRegex(BusyLine(verb)));
            EXPECT_THAT(run.out, Not(HasSubstr("complete")));
        }
        // A backup that lost wrote nothing; one that won is whole.
        for (const auto& target : targets) {
            if (!std::filesystem::exists(target)) continue;
            EXPECT_EQ(Kelvo({"counts", target.string()}).exitCode, 0) << target;
        }
        ASSERT_TRUE(handheld_->WaitUntilQuiet());
        const std::string now = handheld_->Holdings();
        EXPECT_TRUE(now == holdingsA || now == holdingsB) << now;
    }
    EXPECT_GT(winners, 0);
    EXPECT_GT(losers, 0);
    RecordProperty("winners", winners);
    RecordProperty("losers", losers);
}

INSTANTIATE_TEST_SUITE_P(Races, AJobRace,
                         ::testing::Values(Race{"ThreeBackups",
                                                {{"backup", "--device", "--sim", "OUT"},
                                                 {"backup", "--device", "--sim", "OUT"},
                                                 {"backup", "--device", "OUT"}}},
                                           Race{"TwoRestoresAndABackup",
                                                {{"restore", "--yes", "A"},
                                                 {"restore", "--yes", "B"},
                                                 {"backup", "--device", "--sim", "OUT"}}},
                                           Race{"ARestoreAndANetworkUpdate",
                                                {{"restore", "--yes", "--no-safety-copy", "A"},
                                                 {"network", "0", "0"}}}),
                         [](const auto& param) { return std::string(param.param.name); });

// A client of the remote API speaking the wire format itself, as any other
// program on this computer may.
class RawClient {
public:
    explicit RawClient(const std::filesystem::path& socketPath) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
        fd_.Reset(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            fd_.Reset(-1);
    }
    // The greeting's result; none when the server said nothing.
    std::optional<std::uint32_t> Hello() {
        wire::OutFrame frame;
        wire::EncodeHello(wire::Hello{}, frame);
        if (!fd_.valid() || wire::SendFrame(fd_.get(), frame, Deadline()) != wire::IoResult::Ok ||
            wire::ReceiveFrame(fd_.get(), payload_, wire::kMaxFramePayload, Deadline()) !=
                wire::IoResult::Ok)
            return std::nullopt;
        const std::optional<wire::Greeting> greeting = wire::DecodeGreeting(payload_);
        if (!greeting) return std::nullopt;
        return greeting->result;
    }
    bool Send(const wire::Request& request) {
        wire::OutFrame frame;
        wire::EncodeRequest(sequence_++, request, frame);
        return wire::SendFrame(fd_.get(), frame, Deadline()) == wire::IoResult::Ok;
    }
    std::optional<wire::Reply> Call(const wire::Request& request) {
        if (!Send(request) || wire::ReceiveFrame(fd_.get(), payload_, wire::kMaxFramePayload,
                                                 Deadline()) != wire::IoResult::Ok)
            return std::nullopt;
        return wire::DecodeReply(payload_);
    }
    // Asks to be told when the status key's backup flag changes (within
    // five seconds) and hangs up without waiting.
    bool WaitOnTheStatusKey() {
        const auto key = Call(wire::RegOpenKeyRequest{0x80000002u, u"\\SOFTWARE\\KelvoAssistant"});
        if (!key || key->error != 0) return false;
        const auto flag = Call(wire::RegQueryValueRequest{key->value, u"BackupFlag", 4});
        if (!flag || flag->error != 0) return false;
        seen_.assign(flag->data.begin(), flag->data.end());
        return Send(wire::RegWaitForChangeRequest{key->value, u"BackupFlag", 5000, seen_});
    }
    void HangUp() { fd_.Reset(-1); }

private:
    static wire::Clock::time_point Deadline() {
        return wire::Clock::now() + std::chrono::seconds(10);
    }
    base::UniqueFd fd_;
    std::vector<std::uint8_t> payload_;
    std::vector<std::uint8_t> seen_;
    std::uint32_t sequence_ = 1;
};

// Every session the remote API serves at once taken by clients waiting on
// the status key: a job is told the handheld is busy, not missing; once
// they hang up mid-wait their sessions are free at once, not when their
// waits would have ended.
TEST_F(JobsAtOnce, FullSessionsAreABusyHandheldAndAHangUpFreesOne) {
    ASSERT_EQ(Kelvo({"backup", "--device", (base_ / "first.cvs").string()}).exitCode, 0);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (;;) {
        auto client = std::make_unique<RawClient>(handheld_->socket());
        const std::optional<std::uint32_t> greeting = client->Hello();
        ASSERT_TRUE(greeting) << "after " << clients.size() << " sessions";
        if (*greeting != wire::kGreetingOk) {
            EXPECT_EQ(*greeting, wire::kGreetingBusy);
            break;
        }
        ASSERT_TRUE(client->WaitOnTheStatusKey());
        clients.push_back(std::move(client));
        ASSERT_LE(clients.size(), 1000u);
    }
    EXPECT_GT(clients.size(), 0u);

    const auto refused = base_ / "refused.cvs";
    const ProgramRun busy = Kelvo({"backup", "--device", refused.string()});
    EXPECT_EQ(busy.exitCode, 4) << busy.err;
    EXPECT_THAT(busy.err, ContainsRegex(BusyLine("backup")));
    EXPECT_FALSE(std::filesystem::exists(refused));
    const ProgramRun network = Kelvo({"network", "0", "0"});
    EXPECT_EQ(network.exitCode, 4) << network.err;
    EXPECT_THAT(network.err, ContainsRegex(BusyLine("network")));
    // The window's link tells it the same: busy, not missing.
    const kelvo::testing::ScopedVariable socket("KELVO_HANDHELD_SOCKET",
                                                handheld_->socket().c_str());
    const BuiltResources resources;
    jobs::RemoteHandheldLink window(resources);
    EXPECT_FALSE(window.Connect());
    EXPECT_TRUE(window.HandheldBusy());

    for (auto& client : clients) client->HangUp();
    const ProgramRun freed = Kelvo({"backup", "--device", (base_ / "freed.cvs").string()});
    EXPECT_EQ(freed.exitCode, 0) << freed.err;
    EXPECT_TRUE(window.Connect());
    EXPECT_FALSE(window.HandheldBusy());
    link::CeRapiUninit();
}

}  // namespace
}  // namespace kelvo::e2e
