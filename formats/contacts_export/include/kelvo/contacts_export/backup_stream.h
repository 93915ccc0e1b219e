// A backup file read and written one record at a time, so that an export or
// an import holds one contact, never the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kelvo/backupfile/byte_stream.h"
#include "kelvo/backupfile/reader.h"
#include "kelvo/backupfile/writer.h"

namespace kelvo::contacts_export {

// The records of a backup file one after another. The file is whole
// (backupfile::CheckBackupFile said so before).
class BackupBookReader {
public:
    explicit BackupBookReader(backupfile::ByteSource& source) : file_(source) {}

    enum class Found { Device, Sim, End };
    // The next record, into device() or sim() (reused from one to the next).
    Found Next();
    backupfile::DeviceContactRecord& device() { return device_; }
    backupfile::SimEntryRecord& sim() { return sim_; }
    bool hasDeviceSection() const { return hasDevice_; }
    bool hasSimSection() const { return hasSim_; }

private:
    bool Begin();
    backupfile::BackupFileReader file_;
    backupfile::DeviceContactRecord device_;
    backupfile::SimEntryRecord sim_;
    bool begun_ = false;
    bool hasDevice_ = false;
    bool hasSim_ = false;
    std::uint32_t deviceLeft_ = 0;
    std::uint32_t simLeft_ = 0;
    bool simMarkerRead_ = false;
};

// Bytes put aside while a file is written and added to its end at last.
class AsideBytes {
public:
    virtual ~AsideBytes() = default;
    virtual bool Write(std::span<const std::uint8_t> bytes) = 0;
    // Hands every byte put aside to `into`, in order; false on a failure.
    virtual bool ReadBack(backupfile::ByteSink& into) = 0;
};

class MemoryAside final : public AsideBytes {
public:
    bool Write(std::span<const std::uint8_t> bytes) override;
    bool ReadBack(backupfile::ByteSink& into) override;

private:
    std::vector<std::uint8_t> bytes_;
};

// A backup file written as an import reads its contacts: device contacts go
// into the device section as they come, SIM entries aside and into the SIM
// section after it; the counts and the leading total are set at the end.
// The bytes are those WriteBackupBook writes for the same records.
class BackupBookWriter {
public:
    BackupBookWriter(backupfile::ByteSink& out, AsideBytes& simEntries);
    BackupBookWriter(const BackupBookWriter&) = delete;
    BackupBookWriter& operator=(const BackupBookWriter&) = delete;

    void Add(const backupfile::DeviceContactRecord& record);
    void Add(const backupfile::SimEntryRecord& entry);
    // Writes the SIM section and corrects the counts; false when a write
    // failed.
    bool Finish();
    std::size_t deviceCount() const { return deviceCount_; }
    std::size_t simCount() const { return simCount_; }

private:
    class AsideSink final : public backupfile::ByteSink {
    public:
        explicit AsideSink(AsideBytes& aside) : aside_(aside) {}
        bool Write(std::span<const std::uint8_t> bytes) override { return aside_.Write(bytes); }
        bool Overwrite(std::uint64_t, std::span<const std::uint8_t>) override { return false; }

    private:
        AsideBytes& aside_;
    };

    AsideBytes& aside_;
    AsideSink asideSink_;
    backupfile::BackupFileWriter file_;
    backupfile::BackupFileWriter simFile_;
    std::size_t deviceCount_ = 0;
    std::size_t simCount_ = 0;
    bool finished_ = false;
};

}  // namespace kelvo::contacts_export
