// The paced status key: the running count reaches the key without a write
// per contact, yet never later than one interval, and every change of state
// stands behind the latest count, for a reader in another process too.
#include "kelvo/agent/paced_status_key.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <sstream>

#include "job_fixture.h"

extern char** environ;

namespace kelvo::agent::testing {
namespace {

using namespace std::chrono_literals;

// Writes as "Name=value", from whichever thread makes them.
class LockedRecordingKey final : public StatusKey {
public:
    explicit LockedRecordingKey(std::vector<std::string>& writes, std::mutex& mutex)
        : writes_(writes), mutex_(mutex) {}
    void Write(std::u16string_view name, std::uint32_t value) override {
        const std::lock_guard lock(mutex_);
        writes_.push_back(handheld::ToUtf8(name) + "=" + std::to_string(value));
    }
    void Flush() override {
        const std::lock_guard lock(mutex_);
        writes_.push_back("flush");
    }

private:
    std::vector<std::string>& writes_;
    std::mutex& mutex_;
};

class PacedStatusKeyTest : public ::testing::Test {
public:
    // With an interval no test outlives, only the job's own writes publish.
    std::unique_ptr<PacedStatusKey> Key(std::chrono::milliseconds interval = 24h) {
        return std::make_unique<PacedStatusKey>(std::make_unique<LockedRecordingKey>(writes, mutex),
                                                interval);
    }
    std::vector<std::string> Writes() {
        const std::lock_guard lock(mutex);
        return writes;
    }

    std::mutex mutex;
    std::vector<std::string> writes;
};

struct PacingCase {
    const char* name;
    std::function<void(StatusKey&)> job;
    std::vector<std::string> writes;  // what reaches the key, the key gone
};

void PrintTo(const PacingCase& c, std::ostream* os) { *os << c.name; }

class PacingTest : public PacedStatusKeyTest, public ::testing::WithParamInterface<PacingCase> {};

TEST_P(PacingTest, StateChangesStandBehindTheLatestCount) {
    {
        const auto key = Key();
        GetParam().job(*key);
    }
    EXPECT_EQ(Writes(), GetParam().writes);
}

void Counts(StatusKey& key, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t i = from; i <= to; ++i) key.Write(base::kCurItem, i);
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, PacingTest,
    ::testing::Values(PacingCase{"counts_only_the_last_is_kept",
                                 [](StatusKey& key) { Counts(key, 1, 1000); },
                                 {"CurItem=1000"}},
                      PacingCase{"begin_of_progress_is_written_whole",
                                 [](StatusKey& key) { BeginProgress(key, base::kBackupFlag, 12); },
                                 {"TotalItem=12", "CurItem=0", "BackupFlag=1", "flush"}},
                      PacingCase{"restore_end",
                                 [](StatusKey& key) {
                                     BeginProgress(key, base::kRestoreFlag, 9);
                                     Counts(key, 1, 9);
                                     key.Write(base::kOddCount, 3);
                                     key.Write(base::kRestoreFlag, 2);
                                 },
                                 {"TotalItem=9", "CurItem=0", "RestoreFlag=1", "flush", "CurItem=9",
                                  "OddCount=3", "RestoreFlag=2"}},
                      PacingCase{"flush_writes_the_count_first",
                                 [](StatusKey& key) {
                                     Counts(key, 1, 4);
                                     key.Flush();
                                     Counts(key, 5, 6);
                                 },
                                 {"CurItem=4", "flush", "CurItem=6"}},
                      PacingCase{"no_count_since_the_last_state_change",
                                 [](StatusKey& key) {
                                     Counts(key, 1, 2);
                                     key.Write(base::kBackupFlag, 2);
                                     key.Write(base::kBackupFlag, 0);
                                 },
                                 {"CurItem=2", "BackupFlag=2", "BackupFlag=0"}},
                      PacingCase{"a_value_written_again_unchanged_is_not",
                                 [](StatusKey& key) {
                                     BeginProgress(key, base::kBackupFlag, 3);
                                     Counts(key, 1, 3);
                                     key.Flush();
                                     Counts(key, 3, 3);
                                     key.Write(base::kTotalItem, 3);
                                     key.Write(base::kBackupFlag, 1);
                                     key.Write(base::kBackupFlag, 2);
                                     key.Write(base::kCurItem, 0);
                                 },
                                 {"TotalItem=3", "CurItem=0", "BackupFlag=1", "flush", "CurItem=3",
                                  "flush", "BackupFlag=2", "CurItem=0"}}),
    [](const ::testing::TestParamInfo<PacingCase>& param) { return param.param.name; });

// A job that stops counting (a long contact, a slow file) still has its
// latest count published, without any further write of its own.
TEST_F(PacedStatusKeyTest, TheLatestCountIsPublishedWhileTheJobWritesNothing) {
    const auto key = Key(1ms);
    Counts(*key, 1, 7);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (Writes().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(Writes(), std::vector<std::string>{"CurItem=7"});
}

// A reader process of its own, its lines "flag total current odd" on a pipe.
class ReaderProcess {
public:
    ReaderProcess(const std::filesystem::path& dir, std::u16string_view flag) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string dirText = dir.string();
        const std::string flagText = handheld::ToUtf8(flag);
        char* argv[] = {const_cast<char*>(STATUS_KEY_READER), const_cast<char*>(dirText.c_str()),
                        const_cast<char*>(flagText.c_str()), nullptr};
        if (posix_spawn(&pid_, STATUS_KEY_READER, &actions, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~ReaderProcess() {
        if (out_ >= 0) ::close(out_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0 && out_ >= 0; }

    // The next reading; none when the reader ended or `wait` passed.
    std::optional<std::array<std::int64_t, 4>> Next(std::chrono::milliseconds wait = 20s) {
        while (true) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::istringstream line(buffer_.substr(0, end));
                buffer_.erase(0, end + 1);
                std::array<std::int64_t, 4> values{};
                for (auto& value : values) line >> value;
                return values;
            }
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
            char chunk[256];
            const ssize_t got = ::read(out_, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(got));
        }
    }

private:
    pid_t pid_ = 0;
    int out_ = -1;
    std::string buffer_;
};

// The agent's writes of a restore, through the registry, as another process
// reads them: the flag, once read, has the values written before it behind
// it, the count only climbs, and the count reaches the reader while the job
// is between two writes of its own.
TEST(PacedStatusKeyAcrossProcesses, AReaderSeesEveryStateChangeInOrderAndTheLatestCount) {
    handheld::testing::TempHandheld hh{"kelvo-agent"};
    const std::unique_ptr<StatusKey> key = OpenStatusKey(hh->registry());
    key->Write(base::kRestoreFlag, 0);
    ReaderProcess reader(hh.dir(), base::kRestoreFlag);
    ASSERT_TRUE(reader.started());

    constexpr std::uint32_t kTotal = 777;  // no multiple of any batch
    BeginProgress(*key, base::kRestoreFlag, kTotal);
    Progress progress(*key);
    for (std::uint32_t i = 0; i < kTotal; ++i) progress.Advance();

    std::vector<std::array<std::int64_t, 4>> readings;
    while (readings.empty() || readings.back()[2] != kTotal) {
        const auto next = reader.Next();
        ASSERT_TRUE(next.has_value()) << "the last count never reached the reader";
        readings.push_back(*next);
    }
    key->Write(base::kOddCount, 5);
    key->Write(base::kRestoreFlag, 2);
    while (readings.back()[0] != 2) {
        const auto next = reader.Next();
        ASSERT_TRUE(next.has_value()) << "the final flag never reached the reader";
        readings.push_back(*next);
    }

    std::int64_t lastFlag = 0;
    std::int64_t lastCount = 0;
    for (const auto& [flag, total, current, odd] : readings) {
        EXPECT_GE(flag, lastFlag);
        lastFlag = flag;
        if (flag >= 1) {
            EXPECT_EQ(total, kTotal);
            EXPECT_GE(current, lastCount);
            lastCount = current;
        }
        if (flag == 2) {
            EXPECT_EQ(current, kTotal);
            EXPECT_EQ(odd, 5);
        }
    }
}

}  // namespace
}  // namespace kelvo::agent::testing
