/*
 * Reads the records of a backup file from a byte source through one 64 KiB buffer. Fill is where
 * the source is asked for more; the byte, skip and number readers drain the buffer between begin_
 * and end_. Sized values are built on them: a length, the bytes that fit, and a skip over the
 * excess, so the next value starts in the right place. A device record is first tried whole from
 * the buffer and, if that fails, read value by value with its progress reported. SIM records
 * instead stop at a text that is too long.
 */
#include "kelvo/backupfile/reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvo::backupfile {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr std::size_t kChunkBytes = 4096;

}  // namespace

BackupFileReader::BackupFileReader(ByteSource& source) : source_(source), buffer_(kBufferBytes) {}

bool BackupFileReader::Fill() {
    if (begin_ < end_) return true;
    if (exhausted_) return false;
    // start_ is the file offset of the buffer's first byte, so it moves on by the old end_ before
    // end_ is replaced. After a full first read of 65536 bytes, the second buffer starts at 65536.
    start_ += end_;
    begin_ = 0;
    end_ = source_.Read(buffer_);
    // Only a read of 0 bytes means the end; a shorter read than asked for is normal. Once the end
    // is seen, the source isn't asked again.
    if (end_ == 0) exhausted_ = true;
    return end_ != 0;
}

std::size_t BackupFileReader::ReadBytes(std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size() && Fill()) {
        const std::size_t count = std::min(into.size() - done, end_ - begin_);
        std::memcpy(into.data() + done, buffer_.data() + begin_, count);
        begin_ += count;
        done += count;
    }
    return done;
}

// Passes the bytes by reading them, so a skip beyond the end of the source returns false. From an
// empty buffer and with full reads, 100000 bytes go as 65536 and 34464.
bool BackupFileReader::SkipSlowly(std::uint64_t count) {
    while (count != 0 && Fill()) {
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, end_ - begin_));
        Consume(step);
        count -= step;
    }
    return count == 0;
}

bool BackupFileReader::ReadU32Slowly(std::uint32_t& value) {
    std::array<std::uint8_t, 4> bytes{};
    const bool whole = ReadBytes(bytes) == bytes.size();
    value = whole ? LoadU32(bytes.data()) : 0;
    return whole;
}

bool BackupFileReader::ReadDate(double& value) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    const bool whole = ReadU32(low) && ReadU32(high);
    value = whole ? std::bit_cast<double>(static_cast<std::uint64_t>(high) << 32 | low) : 0.0;
    return whole;
}

std::array<char16_t, 4> BackupFileReader::ReadMarker() {
    std::array<std::uint8_t, kMarkerBytes> bytes{};
    // A short read leaves the remaining bytes zero and isn't reported; a caller that must tell
    // compares positions.
    ReadBytes(bytes);
    std::array<char16_t, 4> units{};
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return units;
}

bool IsMarker(const std::array<char16_t, 4>& units, std::u16string_view marker) {
    return marker.size() == units.size() && std::equal(units.begin(), units.end(), marker.begin());
}

namespace {

// Reads `kept` of the value's `size` bytes as units when the buffer does not
// hold them whole; apart, so that the common path stays small.
[[gnu::noinline]] bool ReadUnitsInChunks(BackupFileReader& file, std::uint32_t size,
                                         std::uint32_t kept, std::u16string& units) {
    // kept is capped by the caller's room, so a huge length in the file can't by itself force a
    // huge reservation.
    units.reserve(kept / 2);
    // Left unfilled: a text field is read this way some thirty times per
    // contact, and only the bytes read are used.
    std::array<std::uint8_t, kChunkBytes> chunk;
    std::uint32_t done = 0;
    while (done < kept) {
        const std::size_t want = std::min<std::size_t>(chunk.size(), kept - done);
        const std::size_t got = file.ReadBytes(std::span(chunk.data(), want));
        for (std::size_t i = 0; i + 1 < got; i += 2)
            units.push_back(static_cast<char16_t>(chunk[i] | chunk[i + 1] << 8));
        if (got < want) return false;
        done += static_cast<std::uint32_t>(got);
    }
    return file.Skip(size - kept);
}

}  // namespace

// Reads a length, keeps what fits in roomBytes and passes over the rest. With room for 6 bytes, a
// size of 9 keeps 6 and skips 3, and a size of 5 keeps 4 and skips 1. length receives the size as
// stored, before any cut.
bool ReadSizedUnits(BackupFileReader& file, std::uint32_t roomBytes, std::u16string& units,
                    std::uint32_t* length) {
    units.clear();
    std::uint32_t size = 0;
    const bool haveLength = file.ReadU32(size);
    if (length) *length = size;
    if (!haveLength) return false;
    // Whole code units only; an odd last byte is read past like any excess.
    const std::uint32_t kept = std::min(size, roomBytes) & ~1u;
    if (kept == 0) return file.Skip(size);
    if (const auto bytes = file.TakeBuffered(kept); !bytes.empty()) {
        units.resize(kept / 2);
        LoadUnits(units.data(), bytes.data(), units.size());
        return file.Skip(size - kept);
    }
    return ReadUnitsInChunks(file, size, kept, units);
}

bool ReadTextField(BackupFileReader& file, std::u16string& slot) {
    return ReadSizedUnits(file, kMaxTextFieldBytes, slot);
}

bool ReadTextValue(BackupFileReader& file, bool& present, std::u16string& text) {
    std::uint32_t length = 0;
    const bool whole = ReadSizedUnits(file, kMaxExtendedTextBytes, text, &length);
    // Presence follows the stored length, not the text: a length of 2 holding only a zero unit is
    // present but empty, and a length of 0 is absent.
    present = length != 0;
    const std::size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) text.resize(zero);
    return whole;
}

bool ReadStreamValue(BackupFileReader& file, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint32_t size = 0;
    if (!file.ReadU32(size)) return false;
    // A stream over the limit is passed over and still counts as read, with bytes left empty.
    if (size > kMaxStreamBytes) return file.Skip(size);
    // Grown as the bytes arrive, so a length that runs past the end of the
    // file costs no more memory than the file holds.
    while (bytes.size() < size) {
        const std::size_t old = bytes.size();
        const std::size_t want = std::min<std::size_t>(kBufferBytes, size - old);
        bytes.resize(old + want);
        const std::size_t got = file.ReadBytes(std::span(bytes.data() + old, want));
        if (got < want) {
            bytes.resize(old + got);
            return false;
        }
    }
    return true;
}

// The value is read even when properties is null, so that the file moves on to the next one.
bool ReadTextProperty(ItemProperties* properties, std::uint32_t id, BackupFileReader& file) {
    bool present = false;
    std::u16string text;
    const bool whole = ReadTextValue(file, present, text);
    if (whole && present && properties) properties->SetText(id, text);
    return whole;
}

namespace {

// A record read from bytes held whole, as the reader would read it.
class WholeRecord {
public:
    explicit WholeRecord(std::span<const std::uint8_t> bytes)
        : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    // The bytes the record took; 0 when it runs past those held.
    std::size_t Read(DeviceContactRecord& record) {
        // The limits and presence rules here must match those of the value-by-value path, so that
        // a record reads alike wherever it lies in the buffer. On a return of 0 the record may be
        // partly filled.
        const std::uint8_t* const start = at_;
        for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
            ExtendedValue& value = record.extended[i];
            std::uint32_t size = 0;
            if (!U32(size) || size > Left()) return 0;
            if (IsStreamProperty(kExtendedProperties[i])) {
                const std::uint32_t kept =
                    size > kMaxStreamBytes ? 0 : size;  // a longer one is dropped
                value.bytes.assign(at_, at_ + kept);
                value.present = kept != 0;
            } else {
                Units(size, kMaxExtendedTextBytes, value.text);
                value.present = size != 0;
                if (const std::size_t zero = value.text.find(u'\0'); zero != std::u16string::npos)
                    value.text.resize(zero);
            }
            at_ += size;
        }
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (!U32(low) || !U32(high)) return 0;
        record.firstDate = std::bit_cast<double>(static_cast<std::uint64_t>(high) << 32 | low);
        if (!U32(low) || !U32(high)) return 0;
        record.secondDate = std::bit_cast<double>(static_cast<std::uint64_t>(high) << 32 | low);
        if (!U32(record.itemValue)) return 0;
        for (std::u16string& slot : record.texts) {
            std::uint32_t size = 0;
            if (!U32(size) || size > Left()) return 0;
            Units(size, kMaxTextFieldBytes, slot);
            at_ += size;
        }
        return static_cast<std::size_t>(at_ - start);
    }

private:
    std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }
    bool U32(std::uint32_t& value) {
        if (Left() < 4) return false;
        value = LoadU32(at_);
        at_ += 4;
        return true;
    }
    // The units of a value of `size` bytes at at_, held whole.
    void Units(std::uint32_t size, std::uint32_t roomBytes, std::u16string& units) const {
        units.resize((std::min(size, roomBytes) & ~1u) / 2);
        LoadUnits(units.data(), at_, units.size());
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

}  // namespace

RecordProgress ReadDeviceContactRecord(BackupFileReader& file, DeviceContactRecord& record) {
    // Most records lie whole in the reader's buffer.
    if (const std::size_t used = WholeRecord(file.Buffered()).Read(record); used != 0) {
        // Trying the record moved nothing in the reader; only now are its bytes used up. After a
        // failed try the path below therefore starts at the same first byte.
        file.Consume(used);
        return RecordProgress{kExtendedPropertyCount, true, true, true, kTextFieldCount};
    }
    // Clears what an earlier record or the failed try above left behind.
    for (auto& value : record.extended) {
        value.present = false;
        value.text.clear();
        value.bytes.clear();
    }
    record.firstDate = kNoDate;
    record.secondDate = kNoDate;
    record.itemValue = 0;
    for (auto& text : record.texts) text.clear();

    RecordProgress progress;
    for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
        ExtendedValue& value = record.extended[i];
        const bool whole = IsStreamProperty(kExtendedProperties[i])
                               ? ReadStreamValue(file, value.bytes)
                               : ReadTextValue(file, value.present, value.text);
        if (IsStreamProperty(kExtendedProperties[i])) value.present = !value.bytes.empty();
        if (!whole) {
            // The value cut short is marked absent, though its text or bytes may hold what was
            // read; extendedRead doesn't count it.
            value.present = false;
            return progress;
        }
        ++progress.extendedRead;
    }
    // Read into a local because ReadDate sets 0.0 on failure, which would replace kNoDate in the
    // record.
    double date = 0.0;
    if (!file.ReadDate(date)) return progress;
    record.firstDate = date;
    progress.firstDateRead = true;
    if (!file.ReadDate(date)) return progress;
    record.secondDate = date;
    progress.secondDateRead = true;
    if (!file.ReadU32(record.itemValue)) return progress;
    progress.itemValueRead = true;
    for (auto& slot : record.texts) {
        if (file.AtEnd() || !ReadTextField(file, slot)) return progress;
        ++progress.textsRead;
    }
    return progress;
}

namespace {

enum class SimTextRead { Complete, TooLong, CutShort };

SimTextRead ReadSimText(BackupFileReader& file, std::uint32_t longest, std::u16string& text) {
    text.clear();
    std::uint32_t length = 0;
    if (!file.ReadU32(length)) return SimTextRead::CutShort;
    // Must come before any copying: it keeps length within copy. Only the length has been read by
    // then, so after TooLong the reader doesn't stand at the next record.
    if (length > kRestoreSimReadBytes) return SimTextRead::TooLong;
    std::span<const std::uint8_t> bytes = file.TakeBuffered(length);
    std::array<std::uint8_t, kRestoreSimReadBytes> copy;
    // Comparing sizes rather than testing for empty lets a length of 0 through without a read.
    if (bytes.size() != length) {
        if (file.ReadBytes(std::span(copy.data(), length)) < length) return SimTextRead::CutShort;
        bytes = std::span(copy.data(), length);
    }
    // length counts bytes and longest counts units: a length of 40 is 20 units, and with longest
    // 14 it becomes 28 bytes, or 14 units. The bytes were all read already, so the cut doesn't
    // shift what follows.
    if (longest < length / 2) length = 2 * longest;
    text.resize(std::min<std::size_t>(length / 2, kSimEntryFieldUnits - 1));
    LoadUnits(text.data(), bytes.data(), text.size());
    return SimTextRead::Complete;
}

// Called for failed reads only; Complete would come out as CutShort.
SimRecordRead AsRecordRead(SimTextRead read) {
    return read == SimTextRead::TooLong ? SimRecordRead::TooLong : SimRecordRead::CutShort;
}

}  // namespace

SimRecordRead ReadSimEntryRecord(BackupFileReader& file, const SimLimits& limits,
                                 SimEntryRecord& record) {
    record.name.clear();
    record.number.clear();
    if (!file.ReadU32(record.addressType) || !file.ReadU32(record.numberingPlan))
        return SimRecordRead::CutShort;
    if (const auto read = ReadSimText(file, limits.longestText, record.name);
        read != SimTextRead::Complete)
        return AsRecordRead(read);
    if (const auto read = ReadSimText(file, limits.longestAddress, record.number);
        read != SimTextRead::Complete)
        return AsRecordRead(read);
    return SimRecordRead::Complete;
}

}  // namespace kelvo::backupfile
