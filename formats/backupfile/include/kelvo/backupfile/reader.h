// Reading a contacts backup file, front to back.
//
// The readers trust no length in the file: a value longer than the room
// given for it is kept in part and the rest read past, so the reader stays
// in step with the file; a length that runs past the end stops the reading
// where the file ends. Every text handed on ends with a zero code unit of
// the reader's own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "kelvo/backupfile/byte_stream.h"
#include "kelvo/backupfile/contact_access.h"
#include "kelvo/backupfile/format.h"
#include "kelvo/backupfile/little_endian.h"

namespace kelvo::backupfile {

class BackupFileReader {
public:
    explicit BackupFileReader(ByteSource& source);
    BackupFileReader(const BackupFileReader&) = delete;
    BackupFileReader& operator=(const BackupFileReader&) = delete;

    // The inline ones read from the buffer when it holds the value whole:
    // a record reads some hundred values.
    bool AtEnd() { return begin_ == end_ && !Fill(); }
    // Each answers false when the file ends inside the value (the part read
    // is kept; a number is then 0).
    bool ReadU32(std::uint32_t& value) {
        if (end_ - begin_ < 4) return ReadU32Slowly(value);
        value = LoadU32(buffer_.data() + begin_);
        Consume(4);
        return true;
    }
    bool ReadDate(double& value);
    // Fills `into` as far as the file goes; the count of bytes read.
    std::size_t ReadBytes(std::span<std::uint8_t> into);
    bool Skip(std::uint64_t count) {
        if (end_ - begin_ < count) return SkipSlowly(count);
        Consume(static_cast<std::size_t>(count));
        return true;
    }
    // The next `count` bytes, consumed, as a view into the reader's buffer
    // when the buffer holds them all; otherwise empty and nothing consumed.
    // The view lasts until the next read.
    std::span<const std::uint8_t> TakeBuffered(std::size_t count) {
        if (end_ - begin_ < count) return {};
        const std::span<const std::uint8_t> bytes(buffer_.data() + begin_, count);
        Consume(count);
        return bytes;
    }

    // The bytes the buffer holds from here on, for a caller that reads a
    // value whole from them and then consumes what it used.
    std::span<const std::uint8_t> Buffered() const {
        return {buffer_.data() + begin_, end_ - begin_};
    }
    void Consume(std::size_t count) { begin_ += count; }

    // The next 8 bytes, zero-filled first, as four code units.
    std::array<char16_t, 4> ReadMarker();

    std::uint64_t position() const { return start_ + begin_; }

private:
    bool Fill();
    bool ReadU32Slowly(std::uint32_t& value);
    bool SkipSlowly(std::uint64_t count);
    ByteSource& source_;
    std::vector<std::uint8_t> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t start_ = 0;  // where the buffer's first byte is in the file
    bool exhausted_ = false;
};

bool IsMarker(const std::array<char16_t, 4>& units, std::u16string_view marker);

// Reads u32 L and L bytes of UTF-16LE into `units`, keeping at most
// `roomBytes` (whole code units) and reading past the rest. False when the
// file ends inside the value.
bool ReadSizedUnits(BackupFileReader& file, std::uint32_t roomBytes, std::u16string& units,
                    std::uint32_t* length = nullptr);

// One text field into its slot: at most 10000 bytes are kept.
bool ReadTextField(BackupFileReader& file, std::u16string& slot);

// One text value of the extended property block. `present` is false for
// L = 0; the text stops at its zero code unit.
bool ReadTextValue(BackupFileReader& file, bool& present, std::u16string& text);

// One stream value. A stream longer than kMaxStreamBytes is read past and
// comes back empty.
bool ReadStreamValue(BackupFileReader& file, std::vector<std::uint8_t>& bytes);

// Reads one text value and, when it is present, sets the property to it.
// `properties` may be null: the value is then read and dropped.
bool ReadTextProperty(ItemProperties* properties, std::uint32_t id, BackupFileReader& file);

// A device contact record as it is in the file.
struct ExtendedValue {
    bool present = false;             // L was not 0
    std::u16string text;              // a text property
    std::vector<std::uint8_t> bytes;  // a stream property
};

struct DeviceContactRecord {
    std::array<ExtendedValue, kExtendedPropertyCount> extended{};
    double firstDate = kNoDate;
    double secondDate = kNoDate;
    std::uint32_t itemValue = 0;
    std::array<std::u16string, kTextFieldCount> texts{};
};

// How much of a record the file held.
struct RecordProgress {
    std::size_t extendedRead = 0;
    bool firstDateRead = false;
    bool secondDateRead = false;
    bool itemValueRead = false;
    std::size_t textsRead = 0;
    bool complete() const { return textsRead == kTextFieldCount; }
};

// Reads one record, one field after another, until the record or the file
// ends. `record` is cleared first and reused to keep its buffers.
RecordProgress ReadDeviceContactRecord(BackupFileReader& file, DeviceContactRecord& record);

// One SIM entry record as the restore reads it: lengths up to 600 bytes are
// read, then cut to the SIM's longest text and address (in characters) and
// to the 255 code units an entry field holds.
struct SimEntryRecord {
    std::uint32_t addressType = 0;
    std::uint32_t numberingPlan = 0;
    std::u16string name;
    std::u16string number;
};

struct SimLimits {
    std::uint32_t longestText = static_cast<std::uint32_t>(kSimEntryFieldUnits - 1);
    std::uint32_t longestAddress = static_cast<std::uint32_t>(kSimEntryFieldUnits - 1);
};

enum class SimRecordRead {
    Complete,
    TooLong,   // a name or number length above 600: the SIM part ends
    CutShort,  // the file ended inside the record
};

SimRecordRead ReadSimEntryRecord(BackupFileReader& file, const SimLimits& limits,
                                 SimEntryRecord& record);

}  // namespace kelvo::backupfile
