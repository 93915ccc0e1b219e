/*
 * Makes the folders of a PrivateHome and names them in environment variables, either as a list for
 * a child or set in this process. Both forms come from PrivateHomeVariables, so they agree.
 */
#include <kelvo/testing/private_home.h>
#include <stdlib.h>

#include <system_error>

namespace kelvo::testing {

bool MakePrivateHome(const PrivateHome& home) {
    std::error_code error;
    bool made = true;
    for (const std::filesystem::path& folder :
         {home.Config(), home.Data(), home.Cache(), home.Runtime()}) {
        std::filesystem::create_directories(folder, error);
        // A later success clears error, so made remembers an earlier failure.
        made = !error && made;
    }
    std::filesystem::permissions(home.Runtime(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    return !error && made;
}

std::vector<std::string> PrivateHomeVariables(const PrivateHome& home) {
    return {"HOME=" + home.root.string(), "XDG_CONFIG_HOME=" + home.Config().string(),
            "XDG_DATA_HOME=" + home.Data().string(), "XDG_CACHE_HOME=" + home.Cache().string(),
            "XDG_RUNTIME_DIR=" + home.Runtime().string()};
}

void UsePrivateHome(const PrivateHome& home) {
    for (const std::string& variable : PrivateHomeVariables(home)) {
        // Splits at the first equals sign, so a path that holds one itself stays whole.
        const std::size_t equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
    }
}

}  // namespace kelvo::testing
