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
    begin_ = 0;
    end_ = source_.Read(buffer_);
    if (end_ == 0) exhausted_ = true;
    return end_ != 0;
}

bool BackupFileReader::AtEnd() { return !Fill(); }

std::size_t BackupFileReader::ReadBytes(std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size() && Fill()) {
        const std::size_t count = std::min(into.size() - done, end_ - begin_);
        std::memcpy(into.data() + done, buffer_.data() + begin_, count);
        begin_ += count;
        done += count;
    }
    position_ += done;
    return done;
}

bool BackupFileReader::Skip(std::uint64_t count) {
    while (count != 0 && Fill()) {
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, end_ - begin_));
        begin_ += step;
        position_ += step;
        count -= step;
    }
    return count == 0;
}

std::span<const std::uint8_t> BackupFileReader::TakeBuffered(std::size_t count) {
    if (end_ - begin_ < count) return {};
    const std::span<const std::uint8_t> bytes(buffer_.data() + begin_, count);
    begin_ += count;
    position_ += count;
    return bytes;
}

bool BackupFileReader::ReadU32(std::uint32_t& value) {
    // A record holds some eighty of these: the buffer is read in place.
    std::array<std::uint8_t, 4> copy{};
    std::span<const std::uint8_t> bytes = TakeBuffered(copy.size());
    if (bytes.empty()) {
        const bool whole = ReadBytes(copy) == copy.size();
        value = 0;
        if (!whole) return false;
        bytes = copy;
    }
    value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
            std::uint32_t{bytes[3]} << 24;
    return true;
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
    ReadBytes(bytes);
    std::array<char16_t, 4> units{};
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return units;
}

bool IsMarker(const std::array<char16_t, 4>& units, std::u16string_view marker) {
    return marker.size() == units.size() && std::equal(units.begin(), units.end(), marker.begin());
}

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
        for (std::size_t i = 0; i < units.size(); ++i)
            units[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        return file.Skip(size - kept);
    }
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

bool ReadTextField(BackupFileReader& file, std::u16string& slot) {
    return ReadSizedUnits(file, kMaxTextFieldBytes, slot);
}

bool ReadTextValue(BackupFileReader& file, bool& present, std::u16string& text) {
    std::uint32_t length = 0;
    const bool whole = ReadSizedUnits(file, kMaxExtendedTextBytes, text, &length);
    present = length != 0;
    const std::size_t zero = text.find(u'\0');
    if (zero != std::u16string::npos) text.resize(zero);
    return whole;
}

bool ReadStreamValue(BackupFileReader& file, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint32_t size = 0;
    if (!file.ReadU32(size)) return false;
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

bool ReadTextProperty(ItemProperties* properties, std::uint32_t id, BackupFileReader& file) {
    bool present = false;
    std::u16string text;
    const bool whole = ReadTextValue(file, present, text);
    if (whole && present && properties) properties->SetText(id, text);
    return whole;
}

RecordProgress ReadDeviceContactRecord(BackupFileReader& file, DeviceContactRecord& record) {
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
            value.present = false;
            return progress;
        }
        ++progress.extendedRead;
    }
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
    if (length > kRestoreSimReadBytes) return SimTextRead::TooLong;
    std::array<std::uint8_t, kRestoreSimReadBytes> buffer{};
    if (file.ReadBytes(std::span(buffer.data(), length)) < length) return SimTextRead::CutShort;
    if (longest < length / 2) length = 2 * longest;
    const std::size_t units = std::min<std::size_t>(length / 2, kSimEntryFieldUnits - 1);
    for (std::size_t i = 0; i < units; ++i)
        text.push_back(static_cast<char16_t>(buffer[2 * i] | buffer[2 * i + 1] << 8));
    return SimTextRead::Complete;
}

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
