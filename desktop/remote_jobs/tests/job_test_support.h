// What the jobs' tests share: folders of their own, whole files, and byte
// patterns that show where a copy went wrong.
#pragma once

#include <kelvo/jobs/job_timing.h>
#include <kelvo/testing/temp_folder.h>
#include <kelvo/testing/test_files.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo::jobs::testing {

using kelvo::testing::ReadBytes;
using kelvo::testing::TempFolder;
using kelvo::testing::WriteBytes;

// Short pauses, so that the scripted handheld answers at once.
inline constexpr JobTiming kTiming{std::chrono::milliseconds(200), std::chrono::milliseconds(2'000),
                                   3, std::chrono::milliseconds(1'000)};

inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 31 + i / 977);
    return bytes;
}

}  // namespace kelvo::jobs::testing
