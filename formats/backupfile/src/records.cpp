// The record routines shared by every backup job.
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kelvo/backupfile/reader.h"
#include "kelvo/backupfile/writer.h"

namespace kelvo::backupfile {

std::u16string_view PrepareTextField(std::u16string_view text) {
    // Most texts hold no space at either end and fit.
    if (text.empty() || (text.size() <= kMaxTextFieldUnits && !IsPlatformSpace(text.front()) &&
                         !IsPlatformSpace(text.back())))
        return text;
    std::size_t first = 0;
    while (first < text.size() && IsPlatformSpace(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && IsPlatformSpace(text[last - 1])) --last;
    return text.substr(first, std::min(last - first, kMaxTextFieldUnits));
}

namespace {

// A text field's u32 L and bytes, stored at `out`, which has room for
// 4 + 2 * min(text.size(), kMaxTextFieldUnits) bytes.
std::uint8_t* StoreTextField(std::uint8_t* out, std::u16string_view kept) {
    return StoreUnits(StoreU32(out, static_cast<std::uint32_t>(2 * kept.size())), kept);
}

constexpr std::size_t TextFieldBound(std::u16string_view text) {
    return 4 + 2 * std::min(text.size(), kMaxTextFieldUnits);
}

// Whether the text held more than was kept of it, trimming aside.
bool WasCut(std::u16string_view text, std::u16string_view kept) {
    if (kept.size() < kMaxTextFieldUnits) return false;
    const std::size_t end = static_cast<std::size_t>(kept.data() - text.data()) + kept.size();
    for (std::size_t i = end; i < text.size(); ++i)
        if (!IsPlatformSpace(text[i])) return true;
    return false;
}

}  // namespace

bool WriteTextField(BackupFileWriter& file, std::u16string_view text) {
    const std::u16string_view kept = PrepareTextField(text);
    file.Used(StoreTextField(file.Room(TextFieldBound(text)), kept));
    return WasCut(text, kept);
}

void WriteTextProperty(ItemProperties& properties, std::uint32_t id, BackupFileWriter& file) {
    const std::optional<std::u16string> value = properties.GetText(id);
    if (!value) {
        file.WriteU32(0);
        return;
    }
    // The store hands out a zero-terminated text: it ends at its first zero.
    const std::u16string_view text(value->c_str());
    const std::uint64_t length = 2 * (static_cast<std::uint64_t>(text.size()) + 1);
    if (length > std::numeric_limits<std::uint32_t>::max()) {
        file.WriteU32(0);
        return;
    }
    file.WriteU32(static_cast<std::uint32_t>(length));
    file.WriteUnits(text);
    file.WriteUnits(std::u16string_view(u"\0", 1));
}

void WriteStreamProperty(ItemProperties& properties, std::uint32_t id, BackupFileWriter& file) {
    const std::unique_ptr<PropertyStream> stream = properties.OpenStream(id, kStreamRead);
    if (!stream) {
        file.WriteU32(0);
        return;
    }
    const std::optional<std::uint64_t> end = stream->Seek(0, SeekOrigin::End);
    if (!end || !stream->Seek(0, SeekOrigin::Start)) {
        file.WriteU32(0);
        return;
    }
    const auto size = static_cast<std::uint32_t>(*end);
    const std::unique_ptr<std::uint8_t[]> buffer(size == 0 ? nullptr
                                                           : new (std::nothrow) std::uint8_t[size]);
    if (!buffer) {
        file.WriteU32(0);
        return;
    }
    std::size_t read = 0;
    while (read < size) {
        const std::size_t got = stream->Read(std::span(buffer.get() + read, size - read));
        if (got == 0) break;
        read += got;
    }
    // A stream that delivers less than its size is stored as delivered, so
    // the length always matches the bytes that follow.
    file.WriteU32(static_cast<std::uint32_t>(read));
    file.WriteBytes(std::span<const std::uint8_t>(buffer.get(), read));
}

void WriteDeviceContactRecord(ContactItem& contact, BackupFileWriter& file) {
    const double firstDate = contact.FirstDate();
    const double secondDate = contact.SecondDate();
    std::array<std::optional<std::u16string>, kTextFieldCount> texts;
    for (std::size_t k = 1; k <= kStoreTextCount; ++k) texts[k - 1] = contact.Text(k);
    texts[kTextFieldCount - 1] = contact.Text(kRepeatedTextField);
    const std::uint32_t itemValue = contact.ItemValue();

    if (const std::unique_ptr<ItemProperties> properties = contact.Properties()) {
        for (const std::uint32_t id : kExtendedProperties) {
            if (IsStreamProperty(id))
                WriteStreamProperty(*properties, id, file);
            else
                WriteTextProperty(*properties, id, file);
        }
    } else {
        for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) file.WriteU32(0);
    }

    // The dates, the value and the texts in one room.
    std::size_t bound = 8 + 8 + 4;
    for (const auto& text : texts) bound += TextFieldBound(text ? *text : std::u16string_view());
    std::uint8_t* out = file.Room(bound);
    out = StoreDate(StoreDate(out, firstDate), secondDate);
    out = StoreU32(out, itemValue);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const std::u16string_view text = texts[k] ? *texts[k] : std::u16string_view();
        const std::u16string_view kept = PrepareTextField(text);
        out = StoreTextField(out, kept);
        // The last field repeats the 25th, which was counted already.
        if (k + 1 != texts.size() && WasCut(text, kept)) file.TextCut();
    }
    file.Used(out);
    file.RecordWritten();
}

namespace {

// Where a record's values go: straight into room made for all of them...
class StoreInRoom {
public:
    explicit StoreInRoom(std::uint8_t* at) : at_(at) {}
    void U32(std::uint32_t value) { at_ = StoreU32(at_, value); }
    void Date(double value) { at_ = StoreDate(at_, value); }
    void Bytes(std::span<const std::uint8_t> bytes) { at_ = StoreBytes(at_, bytes); }
    void Units(std::u16string_view units) { at_ = StoreUnits(at_, units); }
    std::uint8_t* end() const { return at_; }

private:
    std::uint8_t* at_;
};

// ...or value by value through the writer, for a record too large to hold
// in memory twice (a picture of many megabytes).
class WriteEach {
public:
    explicit WriteEach(BackupFileWriter& file) : file_(file) {}
    void U32(std::uint32_t value) { file_.WriteU32(value); }
    void Date(double value) { file_.WriteDate(value); }
    void Bytes(std::span<const std::uint8_t> bytes) { file_.WriteBytes(bytes); }
    void Units(std::u16string_view units) { file_.WriteUnits(units); }

private:
    BackupFileWriter& file_;
};

// The most bytes the record can take.
std::size_t RecordBound(const DeviceContactRecord& record) {
    std::size_t bytes = 4 * kExtendedPropertyCount + 8 + 8 + 4;
    for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
        const ExtendedValue& value = record.extended[i];
        if (IsStreamProperty(kExtendedProperties[i]))
            bytes += value.bytes.size();
        else if (value.present)
            bytes += 2 * (value.text.size() + 1);
    }
    for (const std::u16string& text : record.texts) bytes += TextFieldBound(text);
    return bytes + TextFieldBound(record.texts[kRepeatedTextField - 1]);
}

template <class Out>
void StoreRecord(const DeviceContactRecord& record, Out& out) {
    for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
        const ExtendedValue& value = record.extended[i];
        if (IsStreamProperty(kExtendedProperties[i])) {
            out.U32(static_cast<std::uint32_t>(value.bytes.size()));
            out.Bytes(value.bytes);
            continue;
        }
        if (!value.present) {
            out.U32(0);
            continue;
        }
        // Up to its first zero, as the store hands a text out.
        const std::u16string_view text(value.text.c_str());
        out.U32(static_cast<std::uint32_t>(2 * (text.size() + 1)));
        out.Units(text);
        out.Units(std::u16string_view(u"\0", 1));
    }
    out.Date(record.firstDate);
    out.Date(record.secondDate);
    out.U32(record.itemValue);
    const auto field = [&out](std::u16string_view text) {
        const std::u16string_view kept = PrepareTextField(text);
        out.U32(static_cast<std::uint32_t>(2 * kept.size()));
        out.Units(kept);
    };
    for (std::size_t k = 1; k <= kStoreTextCount; ++k) field(record.texts[k - 1]);
    field(record.texts[kRepeatedTextField - 1]);
}

// Past this a record is written value by value rather than copied whole.
constexpr std::size_t kLargestRoom = 1024 * 1024;

}  // namespace

void WriteDeviceContactRecord(const DeviceContactRecord& record, BackupFileWriter& file) {
    if (const std::size_t bound = RecordBound(record); bound <= kLargestRoom) {
        StoreInRoom out(file.Room(bound));
        StoreRecord(record, out);
        file.Used(out.end());
    } else {
        WriteEach out(file);
        StoreRecord(record, out);
    }
    file.RecordWritten();
}

namespace {

std::uint8_t* StoreSimText(std::uint8_t* out, std::span<const char16_t> field,
                           BackupFileWriter& file) {
    std::size_t units = 0;
    while (units < field.size() && field[units] != 0) ++units;
    if (units > kMaxSimTextUnits) file.TextCut();
    units = std::min(units, kMaxSimTextUnits);
    out = StoreU32(out, static_cast<std::uint32_t>(2 * units));
    return StoreUnits(out, std::u16string_view(field.data(), units));
}

}  // namespace

void WriteSimEntryRecord(const SimEntryFields& entry, BackupFileWriter& file) {
    std::uint8_t* out = file.Room(4 + 4 + 2 * (4 + kMaxSimTextBytes));
    out = StoreU32(StoreU32(out, entry.addressType), entry.numberingPlan);
    out = StoreSimText(out, entry.text, file);
    file.Used(StoreSimText(out, entry.address, file));
    file.RecordWritten();
}

}  // namespace kelvo::backupfile
