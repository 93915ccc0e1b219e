// A home of the test's own: settings, data, cache and a private runtime
// folder under one root, and the variables that point a program at them,
// so that what runs under test never reads or writes the user's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kelvo::testing {

struct PrivateHome {
    std::filesystem::path root;

    std::filesystem::path Config() const { return root / "config"; }
    std::filesystem::path Data() const { return root / "data"; }
    std::filesystem::path Cache() const { return root / "cache"; }
    std::filesystem::path Runtime() const { return root / "runtime"; }
};

// Makes the folders, the runtime folder private as sockets and locks expect;
// false when one cannot be made.
bool MakePrivateHome(const PrivateHome& home);

// HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR,
// one "NAME=value" each, for a child's environment.
std::vector<std::string> PrivateHomeVariables(const PrivateHome& home);

// The same variables set in this process, before anything reads them (a
// QApplication, QStandardPaths).
void UsePrivateHome(const PrivateHome& home);

}  // namespace kelvo::testing
