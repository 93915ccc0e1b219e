// A desktop's view of the status key from a process of its own: reads the
// job flag, then "TotalItem", "CurItem" and "OddCount" (the reverse of the
// order the agent writes them), over and over, and prints a line
// "flag total current odd" (-1 for a value not there) whenever the reading
// changed. Ends once it has read the flag 2, or after a minute.
//
//   status_key_reader HANDHELD_DIR FLAG_NAME
#include <chrono>
#include <cstdio>
#include <string>

#include "handheld/core/registry.h"
#include "handheld/core/text.h"
#include "kelvo/base/agent_exchange.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::u16string flag = handheld::ToUtf16(argv[2]);
    const auto registry =
        handheld::Registry::Open(std::filesystem::path(argv[1]) / "registry.db", false, nullptr);
    if (!registry) return 1;
    const auto read = [](const handheld::RegKey& key, std::u16string_view name) {
        std::uint32_t value = 0;
        return key.QueryDword(name, value) == handheld::ERROR_SUCCESS ? std::int64_t{value} : -1;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    std::string last;
    handheld::RegKey key;
    while (std::chrono::steady_clock::now() < end) {
        if (!key.IsOpen() &&
            registry->OpenKey(handheld::HKEY_LOCAL_MACHINE, kelvo::base::kStatusKeyPath, key) !=
                handheld::ERROR_SUCCESS)
            continue;
        const std::int64_t flagValue = read(key, flag);
        const std::string line = std::to_string(flagValue) + " " +
                                 std::to_string(read(key, kelvo::base::kTotalItem)) + " " +
                                 std::to_string(read(key, kelvo::base::kCurItem)) + " " +
                                 std::to_string(read(key, kelvo::base::kOddCount));
        if (line != last) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
            last = line;
        }
        if (flagValue == 2) return 0;
    }
    return 1;
}
