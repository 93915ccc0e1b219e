/*
 * Checks how the socket's path is chosen and how the private folder around it is made and vetted.
 * Each test works in its own temporary folder and sets the environment through scoped variables,
 * so the choice depends on the test's values alone. The tests then compare the returned path, or
 * read the folder's mode back with stat rather than rely on the returned answer.
 */
#include "kelvo/wire/socket_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <kelvo/testing/scoped_variable.h>
#include <kelvo/testing/temp_folder.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace kelvo::wire {
namespace {

using ScopedEnv = kelvo::testing::ScopedVariable;

class SocketPathTest : public ::testing::Test {
protected:
    const kelvo::testing::TempFolder folder_{"kelvo-path"};
    const std::filesystem::path dir_ = folder_.path();
};

TEST_F(SocketPathTest, SettingThenRuntimeFolderThenTemporaryFolder) {
    const std::string runtime = dir_.string();
    struct Case {
        const char* setting;
        const char* runtime;
        std::filesystem::path expected;
        bool privateFolder;
    } cases[] = {
        {"/somewhere/else.sock", runtime.c_str(), "/somewhere/else.sock", false},
        {"", runtime.c_str(), dir_ / "kelvo" / "handheld.sock", true},
        {nullptr, nullptr, dir_ / ("kelvo-" + std::to_string(geteuid())) / "handheld.sock", true},
    };
    // Set for all the cases, yet only the last one falls through to it. The empty setting of the
    // second case is passed over just as the null one is.
    ScopedEnv tmpdir("TMPDIR", runtime.c_str());
    for (const Case& c : cases) {
        ScopedEnv setting(kSocketPathEnv, c.setting);
        ScopedEnv xdg("XDG_RUNTIME_DIR", c.runtime);
        SocketLocation location = DefaultSocketLocation();
        EXPECT_EQ(location.path, c.expected);
        EXPECT_EQ(location.inPrivateFolder, c.privateFolder);
    }
}

TEST_F(SocketPathTest, ResolvingMakesThePrivateFolderWithMode0700) {
    ScopedEnv setting(kSocketPathEnv, nullptr);
    ScopedEnv xdg("XDG_RUNTIME_DIR", dir_.c_str());
    std::string error;
    // Must come before the call with true: it needs the folder to be absent still.
    EXPECT_FALSE(ResolveSocketPath(false, &error)) << "a client does not make the folder";
    auto path = ResolveSocketPath(true, &error);
    ASSERT_TRUE(path) << error;
    struct stat info {};
    ASSERT_EQ(stat((dir_ / "kelvo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(ResolveSocketPath(false, &error)) << error;
}

TEST_F(SocketPathTest, WideOpenFolderOfOurOwnIsClosed) {
    const auto folder = dir_ / "open";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    // mkdir's mode is cut by the umask (0777 becomes 0755 under 022), so chmod sets the wide mode
    // for certain.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    std::string error;
    ASSERT_TRUE(PreparePrivateFolder(folder, false, &error)) << error;
    struct stat info {};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SocketPathTest, LinksFilesAndForeignFoldersAreRefused) {
    const auto target = dir_ / "target";
    // A private folder of our own, so that the link to it can only be refused for being a link.
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    const auto link = dir_ / "link";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    const auto file = dir_ / "file";
    ASSERT_EQ(close(creat(file.c_str(), 0600)), 0);
    std::string error;
    EXPECT_FALSE(PreparePrivateFolder(link, true, &error));
    EXPECT_FALSE(PreparePrivateFolder(file, true, &error));

    const auto foreign = dir_ / "foreign";
    ASSERT_EQ(mkdir(foreign.c_str(), 0700), 0);
    // Giving a folder away normally takes root, so other users skip from here, with the link and
    // file checks already done. The group of -1 leaves the group as it is.
    if (chown(foreign.c_str(), geteuid() + 1, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "cannot give a folder to another user here";
    EXPECT_FALSE(PreparePrivateFolder(foreign, true, &error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

}  // namespace
}  // namespace kelvo::wire
