// A fresh handheld in a temp folder for tests, and a dump of its registry
// to compare before and after.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handheld/core/handheld.h"
#include "handheld/testing/temp_handheld.h"

namespace handheld::connmgr::testing {

class TestHandheld {
public:
    TestHandheld();  // a new handheld with the connection manager set up
    ~TestHandheld();
    TestHandheld(const TestHandheld&) = delete;
    TestHandheld& operator=(const TestHandheld&) = delete;

    Handheld& device() { return temp_.device(); }
    const std::filesystem::path& dir() const { return temp_.dir(); }
    void PutFile(std::u16string_view devicePath, const std::vector<std::uint8_t>& bytes);

private:
    handheld::testing::TempHandheld temp_{"kelvo-connmgr"};
};

// "HKLM\path|name" → "type:hex data", every key of both hives ("HKLM\path|"
// for the key itself).
std::map<std::string, std::string> DumpRegistry(Registry& registry);

// The subkey names of a key (empty when it cannot be opened).
std::vector<std::u16string> SubkeysOf(Registry& registry, std::uint32_t hive,
                                      std::u16string_view key);

}  // namespace handheld::connmgr::testing
