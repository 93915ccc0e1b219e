/*
 * Prepares a handheld for connection manager tests and flattens its registry into a sorted map, so
 * that two states can be compared with a plain equality. Setup and file writes throw on failure,
 * which stops a test before it runs on a half-built device. The registry readers instead leave out
 * what they cannot open.
 */
#include "test_handheld.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "handheld/connmgr/setup.h"
#include "handheld/core/text.h"

namespace handheld::connmgr::testing {
namespace fs = std::filesystem;

TestHandheld::TestHandheld() {
    if (!SetUpConnectionManager(temp_.device())) throw std::runtime_error("cannot set up connmgr");
}

TestHandheld::~TestHandheld() = default;

void TestHandheld::PutFile(std::u16string_view devicePath, const std::vector<std::uint8_t>& bytes) {
    auto file = temp_.device().fileSystem().CreateAlways(devicePath);
    if (!file) throw std::runtime_error("cannot create " + ToUtf8(devicePath));
    std::size_t written = 0;
    // A short write counts as a failure even when Write itself reports success.
    if (!file->Write(bytes, written) || written != bytes.size())
        throw std::runtime_error("cannot write " + ToUtf8(devicePath));
}

namespace {
void DumpKey(const RegKey& key, const std::string& path, std::map<std::string, std::string>& out) {
    // Records the key itself, so that creating or deleting an empty key changes the dump. It comes
    // before the values because a value with an empty name shares this map key and must replace
    // the empty text.
    out[path + "|"] = "";
    std::u16string name;
    RegValue value;
    for (std::uint32_t i = 0; key.EnumValue(i, name, &value) == ERROR_SUCCESS; ++i) {
        // Type 4 with the bytes 01 00 00 00 becomes "4:01000000", so a change of type alone also
        // shows.
        std::string hex = std::to_string(value.type) + ":";
        for (std::uint8_t b : value.data) {
            char buffer[3];
            std::snprintf(buffer, sizeof buffer, "%02x", b);
            hex += buffer;
        }
        out[path + "|" + ToUtf8(FoldCase(name))] = hex;
    }
    for (std::uint32_t i = 0; key.EnumKey(i, name) == ERROR_SUCCESS; ++i) {
        RegKey child;
        if (key.OpenKey(name, child) == ERROR_SUCCESS)
            DumpKey(child, path + "\\" + ToUtf8(name), out);
    }
}
}  // namespace

std::map<std::string, std::string> DumpRegistry(Registry& registry) {
    std::map<std::string, std::string> out;
    for (const auto& [hive, label] :
         {std::pair{HKEY_LOCAL_MACHINE, "HKLM"}, std::pair{HKEY_CURRENT_USER, "HKCU"}}) {
        RegKey root;
        if (registry.OpenKey(hive, u"", root) == ERROR_SUCCESS) DumpKey(root, label, out);
    }
    return out;
}

std::vector<std::u16string> SubkeysOf(Registry& registry, std::uint32_t hive,
                                      std::u16string_view key) {
    std::vector<std::u16string> names;
    RegKey open;
    if (registry.OpenKey(hive, key, open) != ERROR_SUCCESS) return names;
    std::u16string name;
    for (std::uint32_t i = 0; open.EnumKey(i, name) == ERROR_SUCCESS; ++i) names.push_back(name);
    return names;
}

}  // namespace handheld::connmgr::testing
