// Byte sources and sinks the backup file is read from and written to.
//
// The agent reads and writes device files, the desktop host files; both only
// need these two small interfaces, so the format code knows neither.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kelvo::backupfile {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills as much of `into` as it can. Fewer bytes than asked means the end
    // of the data (or a read error, which the format treats the same way).
    virtual std::size_t Read(std::span<std::uint8_t> into) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends; false when not every byte could be written.
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // Replaces bytes already written at `offset` without moving the end.
    // Used only to correct a count written before its records.
    virtual bool Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
};

// A source over bytes held by the caller.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::size_t Read(std::span<std::uint8_t> into) override;

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// A sink that collects everything in memory.
class MemorySink final : public ByteSink {
public:
    bool Write(std::span<const std::uint8_t> bytes) override;
    bool Overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kelvo::backupfile
