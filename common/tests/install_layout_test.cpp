// A program finds its helper programs and data from its own folder, and a
// helper the programs from its own: in the installed layout when that is
// there, else beside itself (the build tree).

#include <gtest/gtest.h>
#include <kelvo/base/install_layout.h>
#include <kelvo/testing/temp_folder.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelvo::base {
namespace {

namespace fs = std::filesystem;

class InstallLayoutTest : public ::testing::Test {
protected:
    const kelvo::testing::TempFolder folder_{"install-layout"};
    const fs::path root_ = folder_.path();
};

TEST_F(InstallLayoutTest, InstalledTreeUsesItsFoldersAndTheBuildTreeItsOwn) {
    struct Case {
        const char* name;
        std::vector<const char*> folders;  // made under the root
        std::vector<const char*> files;    // made under the root, empty
        const char* helpers;               // expected, relative to the root
        const char* data;
    };
    const Case cases[] = {
        {"installed", {"bin", "libexec/kelvo", "share/kelvo"}, {}, "libexec/kelvo", "share/kelvo"},
        {"build tree", {"bin"}, {}, "bin", "bin"},
        {"helpers installed, no data", {"bin", "libexec/kelvo"}, {}, "libexec/kelvo", "bin"},
        {"a file where a folder belongs",
         {"bin", "libexec", "share"},
         {"libexec/kelvo", "share/kelvo"},
         "bin",
         "bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path prefix = root_ / c.name;
        for (const char* folder : c.folders) fs::create_directories(prefix / folder);
        for (const char* file : c.files) std::ofstream(prefix / file).put('x');
        EXPECT_EQ(HelperFolder(prefix / "bin"), prefix / c.helpers);
        EXPECT_EQ(DataFolder(prefix / "bin"), prefix / c.data);
        // and a helper finds the programs it belongs to again.
        EXPECT_EQ(ProgramFolderOfHelper(prefix / c.helpers), prefix / "bin");
    }
}

TEST_F(InstallLayoutTest, RunningProgramKnowsItsFolder) {
    const fs::path folder = OwnProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::exists(folder / "kelvo_base_tests"));
}

}  // namespace
}  // namespace kelvo::base
