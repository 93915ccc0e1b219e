// The test support the end-to-end tests share, by the names they use.
#pragma once

#include <gtest/gtest.h>
#include <kelvo/link/testing/served_handheld.h>
#include <kelvo/testing/background_program.h>
#include <kelvo/testing/private_home.h>
#include <kelvo/testing/program_run.h>
#include <kelvo/testing/temp_folder.h>
#include <kelvo/testing/test_files.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace kelvo::e2e {

using kelvo::testing::BackgroundProgram;
using kelvo::testing::ProgramRun;
using kelvo::testing::ReadText;
using kelvo::testing::RunProgram;
using kelvo::testing::RunProgramIn;
using kelvo::testing::TempFolder;
using kelvo::testing::WriteText;
using link::testing::BuiltResources;
using link::testing::ServedHandheld;

// The test's environment without its locale settings, and the given ones
// in their place: what kelvo says never depends on the machine's locale.
inline std::vector<std::string> LocaleEnvironment(const std::vector<std::string>& settings) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (variable.starts_with("LANG=") || variable.starts_with("LANGUAGE=") ||
            variable.starts_with("LC_"))
            continue;
        environment.emplace_back(variable);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

// `environment` with `variable` ("NAME=value") in place of any NAME it held:
// a child reads the first of two, which would be the inherited one.
inline std::vector<std::string> WithVariable(std::vector<std::string> environment,
                                             const std::string& variable) {
    const std::string name = variable.substr(0, variable.find('=') + 1);
    std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name); });
    environment.push_back(variable);
    return environment;
}

// `environment` with a data folder and a profile of the test's own under
// `base`, never the user's.
inline std::vector<std::string> WithOwnProfile(std::vector<std::string> environment,
                                               const std::filesystem::path& base) {
    const kelvo::testing::PrivateHome home{base};
    environment = WithVariable(std::move(environment), "XDG_DATA_HOME=" + home.Data().string());
    return WithVariable(std::move(environment), "XDG_CONFIG_HOME=" + home.Config().string());
}

// `folder` made to stand for XDG_RUNTIME_DIR: the user's alone, as a
// session's is.
inline void MakeRuntimeFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

// Whether `path` is there within half a minute: a window is up once its
// running copy's socket is.
inline bool Appears(const std::filesystem::path& path) {
    for (int tries = 0; tries < 300 && !std::filesystem::exists(path); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return std::filesystem::exists(path);
}

// Whether `program` has written `line` to standard error within half a
// minute: the sign that it got as far as saying it.
inline bool Says(const BackgroundProgram& program, std::string_view line) {
    for (int tries = 0; tries < 3000; ++tries) {
        if (program.ErrSoFar().find(line) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A handheld of the test's own, made with `handheldArgs` and served, and
// `kelvo` run against it in a C locale and a profile of the test's own.
class ServedKelvoTest : public ::testing::Test {
protected:
    ServedKelvoTest(std::string_view folderTag, std::vector<std::string> handheldArgs)
        : folder_{folderTag}, handheldArgs_(std::move(handheldArgs)) {}

    void SetUp() override {
        environment_ = WithOwnProfile(LocaleEnvironment({"LC_ALL=C"}), base_);
        handheld_ = std::make_unique<ServedHandheld>(base_, "hh", handheldArgs_);
        ASSERT_TRUE(handheld_->made());
        ASSERT_TRUE(handheld_->Serve());
    }
    void TearDown() override { handheld_.reset(); }

    std::vector<std::string> Argv(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{KELVO_PATH, "--socket", handheld_->socket().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    ProgramRun Kelvo(const std::vector<std::string>& args) const {
        return RunProgramIn(environment_, Argv(args));
    }
    std::unique_ptr<BackgroundProgram> StartKelvo(const std::vector<std::string>& args) const {
        auto program = std::make_unique<BackgroundProgram>(environment_, Argv(args), base_);
        EXPECT_TRUE(program->started());
        return program;
    }
    void SetFault(const std::string& name, const std::string& value = {}) const {
        std::vector<std::string> args{"fault", "set", name};
        if (!value.empty()) args.push_back(value);
        ASSERT_EQ(handheld_->Handheld(args).exitCode, 0) << name;
    }
    void ClearFault(const std::string& name) const {
        ASSERT_EQ(handheld_->Handheld({"fault", "clear", name}).exitCode, 0) << name;
    }
    // Until the handheld lists a live agent running `command`.
    bool AgentRunning(const std::string& command) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (handheld_->Handheld({"ps"}).out.find("Tolvane.exe " + command) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    const TempFolder folder_;
    const std::filesystem::path base_ = folder_.path();
    std::vector<std::string> environment_;
    std::unique_ptr<ServedHandheld> handheld_;

private:
    const std::vector<std::string> handheldArgs_;
};

}  // namespace kelvo::e2e
