#include <gtest/gtest.h>
#include <kelvo/link/agent_deployment.h>
#include <kelvo/link/connect_device.h>
#include <kelvo/link/private_temp_dir.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "device_fixture.h"
#include "test_resources.h"

namespace kelvo::link {
namespace {

// A file that cannot be opened gives an empty vector, not an error, which is why SetUp insists
// that the image is not empty.
std::vector<std::uint8_t> ReadHostFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The agent image: a real executable of this machine, as the desktop build
// carries it (the agent itself when it is built, else a test helper).
std::vector<std::uint8_t> AgentImage() { return ReadHostFile(AGENT_IMAGE); }

std::vector<std::uint8_t> Filler(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // The low byte of i * 7 repeats every 256 bytes; the shifted term changes the pattern at each
    // MiB, so byte 0 is 0 but byte 1048576 is 1. Blocks swapped across that distance would show.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + (i >> 20));
    return bytes;
}

class AgentDeploymentTest : public DeviceTest {
protected:
    void SetUp() override {
        // The order matters: the base fixture sets up first, and the server must be up before
        // ConnectDevice can open a session.
        DeviceTest::SetUp();
        Serve();
        ASSERT_TRUE(ConnectDevice());
        image_ = AgentImage();
        ASSERT_FALSE(image_.empty());
        resources_.Add("EXE", 230, image_);
    }
    // Empty when the file cannot be read. An agent of zero bytes still holds a value, so
    // EXPECT_FALSE on this checks for absence, not for emptiness.
    std::optional<std::vector<std::uint8_t>> OnHandheld() {
        return device_->fileSystem().ReadAll(kAgentDevicePath);
    }

    std::vector<std::uint8_t> image_;
    TestResources resources_;
};

TEST_F(AgentDeploymentTest, MissingAgentIsCopiedAndThenLeftAlone) {
    EXPECT_FALSE(IsAgentPresent(resources_));
    ASSERT_TRUE(EnsureAgent(resources_));
    EXPECT_EQ(OnHandheld(), image_);
    EXPECT_TRUE(TempFolderEmpty()) << "the temporary copy outlived the deployment";

    // Present and identical: nothing is written (a write would fail now).
    ASSERT_TRUE(device_->faults().Set("fs.writefail:\\Windows\\Tolvane.exe"));
    EXPECT_TRUE(IsAgentPresent(resources_));
    EXPECT_TRUE(EnsureAgent(resources_));
    EXPECT_EQ(OnHandheld(), image_);
}

TEST_F(AgentDeploymentTest, ForeignOrPartialAgentCountsAsAbsentAndIsReplaced) {
    std::vector<std::uint8_t> longer = image_;
    longer.push_back(0);
    // Of the same size, one byte apart: at the start, at the end.
    std::vector<std::uint8_t> firstByte = image_;
    firstByte.front() ^= 1;
    std::vector<std::uint8_t> lastByte = image_;
    lastByte.back() ^= 1;
    const std::vector<std::vector<std::uint8_t>> foreign = {
        {},
        std::vector<std::uint8_t>(image_.begin(),
                                  image_.begin() + static_cast<std::ptrdiff_t>(image_.size() / 2)),
        std::vector<std::uint8_t>(image_.begin(), image_.end() - 1),
        longer,
        Filler(image_.size()),
        firstByte,
        lastByte,
    };
    for (std::size_t i = 0; i < foreign.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(device_->fileSystem().WriteAll(kAgentDevicePath, foreign[i]), 0u);
        EXPECT_FALSE(IsAgentPresent(resources_));
        ASSERT_TRUE(EnsureAgent(resources_));
        EXPECT_EQ(OnHandheld(), image_);
    }
}

TEST_F(AgentDeploymentTest, ImageLargerThanABlockGoesInSeveralBlocks) {
    const std::size_t block = kTransferBlockBytes;
    for (const std::size_t size : {3 * block + 17, block}) {
        SCOPED_TRACE(size);
        const std::vector<std::uint8_t> big = Filler(size);
        resources_.Add("EXE", 230, big);
        ASSERT_TRUE(DeployAgent(resources_));
        EXPECT_EQ(OnHandheld(), big);
        EXPECT_TRUE(IsAgentPresent(resources_));
        // The image and more after it is not the image.
        std::vector<std::uint8_t> longer = big;
        longer.push_back(0);
        ASSERT_EQ(device_->fileSystem().WriteAll(kAgentDevicePath, longer), 0u);
        EXPECT_FALSE(IsAgentPresent(resources_));
    }
}

TEST_F(AgentDeploymentTest, CancelBeforeTheStartDoesNothing) {
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(DeployAgent(resources_, &cancel));
    EXPECT_FALSE(OnHandheld());
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(AgentDeploymentTest, CancelDuringTheCopyLeavesNoPartialAgent) {
    const std::vector<std::uint8_t> big = Filler(64 * kTransferBlockBytes);
    resources_.Add("EXE", 230, big);
    std::atomic<bool> cancel{false};
    // The copy's writes wait on the handheld until the cancel is given, once
    // the agent's file is there: its first block then lands, and the cancel
    // is seen before the second.
    const std::string hold = "fs.writehold:\\Windows\\Tolvane.exe";
    ASSERT_TRUE(device_->faults().Set(hold));
    const auto hostFile = dir_ / "fs" / "Windows" / "Tolvane.exe";
    std::atomic<bool> deploying{true};
    std::thread canceller([&] {
        std::error_code ignored;
        while (deploying && !std::filesystem::exists(hostFile, ignored))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancel = true;
        device_->faults().Clear(hold);
    });
    const bool deployed = DeployAgent(resources_, &cancel);
    deploying = false;
    canceller.join();
    EXPECT_FALSE(deployed);
    EXPECT_FALSE(OnHandheld()) << "a partial agent stayed on the handheld";
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(AgentDeploymentTest, FailedCopyRemovesThePartialAgent) {
    ASSERT_TRUE(device_->faults().Set("fs.writefail:\\Windows\\Tolvane.exe"));
    EXPECT_FALSE(DeployAgent(resources_));
    ASSERT_TRUE(device_->faults().Clear("fs.writefail:\\Windows\\Tolvane.exe"));
    EXPECT_FALSE(OnHandheld());
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(AgentDeploymentTest, NoImageNoDeployment) {
    TestResources none;
    EXPECT_FALSE(DeployAgent(none));
    // With no image to compare against, presence cannot be confirmed, so the answer is false.
    EXPECT_FALSE(IsAgentPresent(none));
    EXPECT_FALSE(OnHandheld());
}

TEST_F(AgentDeploymentTest, RemovalDeletesTheAgent) {
    ASSERT_TRUE(DeployAgent(resources_));
    RemoveAgent();
    EXPECT_FALSE(OnHandheld());
    RemoveAgent();  // nothing there: no harm
}

TEST_F(AgentDeploymentTest, TheDeployedAgentRuns) {
    ASSERT_TRUE(EnsureAgent(resources_));
    ProcessInformation info;
    // Checks only that the process starts, not what it does afterwards. AGENT_IMAGE has to be a
    // program this machine can run.
    EXPECT_TRUE(CeCreateProcess(kAgentDevicePath, u"BackupAll", &info));
}

class WriteResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto temp = PrivateTempDir::Create();
        ASSERT_TRUE(temp);
        // Moved into the fixture so that the folder lasts for the whole test body and goes away
        // with the fixture.
        temp_.emplace(std::move(*temp));
        resources_.Add("CPF", 1728, {1, 2, 3});
    }
    std::optional<PrivateTempDir> temp_;
    TestResources resources_;
};

TEST_F(WriteResourceTest, WritesTheBytesAndReplacesAnOldFile) {
    const auto path = temp_->path() / "TempTarvikCPF.cpf";
    // 24 bytes against the resource's 3: writing over it without truncating would leave a tail.
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // call.
    std::ofstream(path) << "an older and longer file";
    ASSERT_TRUE(WriteResourceToFile(resources_, path, 1728, "CPF"));
    EXPECT_EQ(ReadHostFile(path), (std::vector<std::uint8_t>{1, 2, 3}));
    // An unknown id, a known id under the wrong type, and a target whose parent folder does not
    // exist must each fail.
    EXPECT_FALSE(WriteResourceToFile(resources_, path, 1762, "CPF"));
    EXPECT_FALSE(WriteResourceToFile(resources_, path, 1728, "EXE"));
    EXPECT_FALSE(WriteResourceToFile(resources_, temp_->path() / "missing" / "x", 1728, "CPF"));
}

TEST_F(WriteResourceTest, NeverWritesThroughALink) {
    const auto victim = temp_->path() / "victim";
    std::ofstream(victim) << "keep";
    const auto path = temp_->path() / "Tolvane.exe";
    std::filesystem::create_symlink(victim, path);
    // Refusing would not be enough: the call has to succeed by putting a regular file in the
    // link's place, with the link's target unchanged.
    ASSERT_TRUE(WriteResourceToFile(resources_, path, 1728, "CPF"));
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadHostFile(victim), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST(PrivateTempDirTest, IsPrivateFreshAndRemovedWithItsContent) {
    std::filesystem::path path;
    {
        auto a = PrivateTempDir::Create();
        auto b = PrivateTempDir::Create();
        ASSERT_TRUE(a && b);
        EXPECT_NE(a->path(), b->path());
        struct stat info {};
        ASSERT_EQ(stat(a->path().c_str(), &info), 0);
        // The mask keeps just the permission bits; 0700 leaves group and others no access.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        path = a->path();
        // Puts a file inside, so the check after the block passes only if removal takes the
        // content along with the folder.
        std::ofstream(path / "Tolvane.exe") << "x";
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace kelvo::link
