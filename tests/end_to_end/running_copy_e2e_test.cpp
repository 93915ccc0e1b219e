// The running window's single-copy socket as other programs of the user
// may use it: idle connections by the hundred never take it away, and what
// a second start hands over is taken as the restore page's Add... takes a
// file, never catalogued unchecked.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kelvo/base/unique_fd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "e2e_support.h"

namespace kelvo::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class RunningCopySocket : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(handheld_.made());
        ASSERT_TRUE(handheld_.Serve());
        MakeRuntimeFolder(run_);
    }
    void TearDown() override {
        if (window_) {
            window_->Signal(SIGTERM);
            window_->Wait();
        }
    }
    std::vector<std::string> Environment() const {
        std::vector<std::string> environment =
            WithOwnProfile(LocaleEnvironment({"LC_ALL=C", "QT_QPA_PLATFORM=offscreen"}), base_);
        environment = WithVariable(std::move(environment), "XDG_RUNTIME_DIR=" + run_.string());
        environment.push_back("KELVO_HANDHELD_SOCKET=" + handheld_.socket().string());
        return environment;
    }
    // The window, with few files of its own to open: fewer than the
    // connections a test opens.
    void StartWindow() {
        window_ = std::make_unique<BackgroundProgram>(
            Environment(),
            std::vector<std::string>{"/usr/bin/prlimit", "--nofile=200:200", KELVO_ASSISTANT_PATH},
            base_);
        ASSERT_TRUE(window_->started());
        ASSERT_TRUE(Appears(socket_));
    }
    // A second start handing over `file`: exit 0 once the window took it.
    ProgramRun SecondStart(const std::filesystem::path& file) const {
        return RunProgramIn(Environment(), {KELVO_ASSISTANT_PATH, file.string()});
    }
    base::UniqueFd Connect() const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_.c_str(), sizeof(address.sun_path) - 1);
        base::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            return {};
        return fd;
    }
    std::string Profile() const {
        const auto path = base_ / "config" / "Brumfel" / "KelvoAssistant.conf";
        return std::filesystem::exists(path) ? ReadText(path) : std::string();
    }
    // Until the profile's catalogue names `text`, or ten seconds went by.
    bool CatalogueNames(const std::string& text) const {
        for (int tries = 0; tries < 100; ++tries) {
            if (Profile().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::filesystem::path Backup(const std::string& name) const {
        const auto file = base_ / name;
        const ProgramRun made =
            RunProgramIn(Environment(), {KELVO_PATH, "--socket", handheld_.socket().string(),
                                         "backup", "--device", file.string()});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return file;
    }

    const TempFolder folder_{"running-copy-e2e"};
    const std::filesystem::path base_ = folder_.path();
    const std::filesystem::path run_ = base_ / "run";
    const std::filesystem::path socket_ = run_ / "KelvoAssistant_Tarvik.sock";
    ServedHandheld handheld_{base_, "hh", {"--contacts", "2"}};
    std::unique_ptr<BackgroundProgram> window_;
};

// More idle connections than the window has files: it lets them go, and a
// second start still reaches it, while they are open and after.
TEST_F(RunningCopySocket, IdleConnectionsNeverTakeItAway) {
    const auto first = Backup("First.cvs");
    const auto second = Backup("Second.cvs");
    StartWindow();
    std::vector<base::UniqueFd> idle;
    for (int k = 0; k < 400; ++k) {
        base::UniqueFd fd = Connect();
        if (fd.valid()) idle.push_back(std::move(fd));
    }
    EXPECT_GT(idle.size(), 200u);
    const ProgramRun during = SecondStart(first);
    EXPECT_EQ(during.exitCode, 0) << during.err;
    EXPECT_TRUE(CatalogueNames("=" + first.string() + "\n"));

    idle.clear();
    const ProgramRun after = SecondStart(second);
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_TRUE(CatalogueNames("=" + second.string() + "\n"));
}

// What a second start hands over is checked as Add... checks a file: a
// device, a FIFO or a folder is refused and never catalogued, and a vCard
// file is imported into the data folder, its backup catalogued instead.
TEST_F(RunningCopySocket, AHandedOverPathIsTakenAsAddTakesIt) {
    const auto fifo = base_ / "pipe.cvs";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto folder = base_ / "folder.cvs";
    std::filesystem::create_directory(folder);
    const auto vcard = base_ / "Friends.vcf";
    WriteText(vcard, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada\r\nN:;Ada;;;\r\nEND:VCARD\r\n");
    const auto marker = Backup("Marker.cvs");
    StartWindow();

    for (const std::filesystem::path& refused : {std::filesystem::path("/dev/zero"), fifo, folder})
        EXPECT_EQ(SecondStart(refused).exitCode, 0) << refused;
    EXPECT_EQ(SecondStart(vcard).exitCode, 0);
    // Handed over last: once it is listed, the others have been taken too.
    EXPECT_EQ(SecondStart(marker).exitCode, 0);
    ASSERT_TRUE(CatalogueNames("=" + marker.string() + "\n"));

    const std::string profile = Profile();
    for (const std::filesystem::path& refused :
         {std::filesystem::path("/dev/zero"), fifo, folder, vcard})
        EXPECT_THAT(profile, Not(HasSubstr("=" + refused.string() + "\n"))) << refused;
    EXPECT_THAT(profile, HasSubstr("/Kelvo Assistant/Friends"));
}

}  // namespace
}  // namespace kelvo::e2e
