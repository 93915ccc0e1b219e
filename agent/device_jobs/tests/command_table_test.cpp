#include "kelvo/agent/command_table.h"

#include <gtest/gtest.h>

namespace kelvo::agent {
namespace {

struct LineCase {
    const char* name;
    std::u16string_view line;
    std::optional<Job> job;  // empty: idle mode
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class CommandTableTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandTableTest, FirstWordTheLineBeginsWithWins) {
    const Command* command = FindCommand(GetParam().line);
    ASSERT_EQ(command != nullptr, GetParam().job.has_value());
    if (command) {
        EXPECT_EQ(command->job, *GetParam().job);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandTableTest,
    ::testing::Values(LineCase{"BackupDevice", u"BackupDevice", Job::BackupDevice},
                      LineCase{"BackupSIM", u"BackupSIM", Job::BackupSim},
                      LineCase{"BackupAll", u"BackupAll", Job::BackupAll},
                      LineCase{"BackupAllWithMore", u"BackupAll and more", Job::BackupAll},
                      LineCase{"RestoreDigit", u"Restore1", Job::Restore},
                      LineCase{"NetWork", u"NetWork", Job::Network},
                      LineCase{"LowerCase", u"backupall", std::nullopt},
                      LineCase{"LowerRestore", u"restore", std::nullopt},
                      LineCase{"NetworkOtherCase", u"Network", std::nullopt},
                      LineCase{"Empty", u"", std::nullopt},
                      LineCase{"WordCutShort", u"BackupSI", std::nullopt},
                      LineCase{"LeadingBlank", u" BackupAll", std::nullopt},
                      LineCase{"BackupOnly", u"Backup", std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CommandTableTest, FlagsAndFinalValues) {
    for (const Command& command : CommandTable()) {
        const bool network = command.job == Job::Network;
        EXPECT_EQ(command.finalFlag, network ? 1u : 2u);
        EXPECT_EQ(command.jobFlag, network                       ? u"NetworkFlag"
                                   : command.job == Job::Restore ? u"RestoreFlag"
                                                                 : u"BackupFlag");
    }
}

}  // namespace
}  // namespace kelvo::agent
