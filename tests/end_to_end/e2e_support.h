// The test support the end-to-end tests share, by the names they use.
#pragma once

#include <kelvo/link/testing/served_handheld.h>
#include <kelvo/testing/background_program.h>
#include <kelvo/testing/private_home.h>
#include <kelvo/testing/program_run.h>
#include <kelvo/testing/temp_folder.h>
#include <kelvo/testing/test_files.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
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

}  // namespace kelvo::e2e
