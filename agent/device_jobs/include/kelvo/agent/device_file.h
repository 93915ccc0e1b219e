// Opening a job's file, and the backup file's byte streams over it.
#pragma once

#include <optional>
#include <string_view>

#include "handheld/core/filesystem.h"
#include "kelvo/agent/device.h"
#include "kelvo/backupfile/byte_stream.h"

namespace kelvo::agent {

enum class OpenMode { ReadExisting, CreateAlways };

inline constexpr int kOpenRetries = 10;
inline constexpr std::uint32_t kOpenRetryPauseMs = 100;

// One attempt and up to 10 retries, pausing 100 ms after each failed retry:
// a file the desktop program is still closing gets about a second.
std::optional<handheld::File> OpenWithRetry(Device& device, std::u16string_view path,
                                            OpenMode mode);

class DeviceFileSource final : public backupfile::ByteSource {
public:
    explicit DeviceFileSource(handheld::File& file) : file_(file) {}
    std::size_t Read(std::span<std::uint8_t> into) override;
    // True once a read failed, as opposed to the file having ended.
    bool failed() const { return failed_; }

private:
    handheld::File& file_;
    bool failed_ = false;
};

class DeviceFileSink final : public backupfile::ByteSink {
public:
    explicit DeviceFileSink(handheld::File& file) : file_(file) {}
    bool Write(std::span<const std::uint8_t> bytes) override;
    bool Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;

private:
    handheld::File& file_;
};

}  // namespace kelvo::agent
