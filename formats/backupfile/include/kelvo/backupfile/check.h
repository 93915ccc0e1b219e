// Looking at a whole backup file without applying it: the head counts the
// desktop shows, and a check that the file is whole.
#pragma once

#include <cstdint>
#include <string_view>

#include "kelvo/backupfile/byte_stream.h"

namespace kelvo::backupfile {

// The head of a file: the leading total and the device section's count.
// The SIM count is the total less the device count, never below 0.
struct BackupHead {
    bool readable = false;  // the file holds at least its leading total
    std::uint32_t total = 0;
    bool hasDeviceSection = false;
    std::uint32_t deviceCount = 0;
    std::uint32_t simCount = 0;
};
BackupHead ReadBackupHead(ByteSource& source);

enum class FileProblem {
    None,
    Empty,           // no bytes at all (a SIM backup without a usable card)
    NoSection,       // a leading total and nothing the readers would read
    CutShort,        // the file ends inside a count or a record
    TextTooLong,     // a text field above 10000 bytes
    OddLength,       // a text length that does not end on a code unit
    BadTextValue,    // an extended text value without its zero code unit
    SimTextTooLong,  // a SIM name or number above 200 bytes
    TotalMismatch,   // the leading total is not the sum of the record counts
    TrailingBytes,   // bytes after the last section
};

struct FileCheck {
    FileProblem problem = FileProblem::None;
    std::uint64_t offset = 0;  // where the problem was found
    std::uint32_t total = 0;
    bool hasDeviceSection = false;
    bool hasSimSection = false;
    std::uint32_t deviceCount = 0;
    std::uint32_t simCount = 0;
    bool whole() const { return problem == FileProblem::None; }
};

// Walks every record and every length. A file is whole when every record
// its counts announce is there within the format's limits, the leading
// total is their sum and nothing follows the last section.
FileCheck CheckBackupFile(ByteSource& source);

std::string_view ProblemName(FileProblem problem);

}  // namespace kelvo::backupfile
