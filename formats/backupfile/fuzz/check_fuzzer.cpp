// Arbitrary bytes through the whole-file check the desktop runs before a
// restore, and through the head reader whose counts it shows: neither may
// crash, and a file the check calls whole must agree with its head.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "kelvo/backupfile/check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    kelvo::backupfile::MemorySource forCheck(bytes);
    const kelvo::backupfile::FileCheck check = kelvo::backupfile::CheckBackupFile(forCheck);
    kelvo::backupfile::MemorySource forHead(bytes);
    const kelvo::backupfile::BackupHead head = kelvo::backupfile::ReadBackupHead(forHead);
    if (check.offset > size) std::abort();
    if (check.whole()) {
        // A whole file's total is the sum of its sections' counts, as its
        // head says.
        if (std::uint64_t{check.deviceCount} + check.simCount != check.total) std::abort();
        if (!head.readable || head.total != check.total || head.deviceCount != check.deviceCount ||
            head.simCount != check.simCount)
            std::abort();
    }
    return 0;
}
