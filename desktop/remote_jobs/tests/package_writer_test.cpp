// The package writer: the bytes whole or a failure, never a short package,
// never written through a file that was already there.
#include <gtest/gtest.h>
#include <kelvo/jobs/package_writer.h>
#include <signal.h>
#include <sys/resource.h>

#include "fake_resources.h"
#include "job_test_support.h"

namespace kelvo::jobs::testing {
namespace {

class PackageWriterTest : public ::testing::Test {
protected:
    void SetUp() override { resources_.Add("CPF", 1728, Pattern(1'940, 4)); }
    TempFolder folder_;
    FakeResources resources_;
};

TEST_F(PackageWriterTest, WritesThePackageWhole) {
    const auto path = folder_.path() / "TempTarvikCPF.cpf";
    ASSERT_TRUE(WritePackageToFile(resources_, path, 1728));
    EXPECT_EQ(ReadBytes(path), Pattern(1'940, 4));
}

TEST_F(PackageWriterTest, AnOperatorWithoutPackageWritesNothing) {
    const auto path = folder_.path() / "TempTarvikCPF.cpf";
    EXPECT_FALSE(WritePackageToFile(resources_, path, 1762));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PackageWriterTest, NeverWritesThroughAnExistingFileOrLink) {
    const auto victim = folder_.path() / "victim";
    WriteBytes(victim, Pattern(10, 0));
    const auto path = folder_.path() / "TempTarvikCPF.cpf";
    std::filesystem::create_symlink(victim, path);
    EXPECT_FALSE(WritePackageToFile(resources_, path, 1728));
    EXPECT_EQ(ReadBytes(victim), Pattern(10, 0));
}

TEST_F(PackageWriterTest, FewerBytesWrittenThanThePackageHoldsIsAFailure) {
    const auto path = folder_.path() / "TempTarvikCPF.cpf";
    // A file size limit below the package: the write stops part-way.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1'000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WritePackageToFile(resources_, path, 1728);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kelvo::jobs::testing
