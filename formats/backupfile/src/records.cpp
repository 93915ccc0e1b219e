// The record routines shared by every backup job.
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "kelvo/backupfile/reader.h"
#include "kelvo/backupfile/writer.h"

namespace kelvo::backupfile {

bool IsPlatformSpace(char16_t unit) {
    switch (unit) {
        case 0x0009:
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0020:
        case 0x0085:
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
            return true;
        default:
            return unit >= 0x2000 && unit <= 0x200A;
    }
}

std::u16string_view PrepareTextField(std::u16string_view text) {
    std::size_t first = 0;
    while (first < text.size() && IsPlatformSpace(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && IsPlatformSpace(text[last - 1])) --last;
    return text.substr(first, std::min(last - first, kMaxTextFieldUnits));
}

bool WriteTextField(BackupFileWriter& file, std::u16string_view text) {
    const std::u16string_view kept = PrepareTextField(text);
    file.WriteU32(static_cast<std::uint32_t>(2 * kept.size()));
    file.WriteUnits(kept);
    // Trimming is not cutting: only a text still longer than what was kept.
    if (kept.size() < kMaxTextFieldUnits) return false;
    const std::size_t end = static_cast<std::size_t>(kept.data() - text.data()) + kept.size();
    for (std::size_t i = end; i < text.size(); ++i)
        if (!IsPlatformSpace(text[i])) return true;
    return false;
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

    file.WriteDate(firstDate);
    file.WriteDate(secondDate);
    file.WriteU32(itemValue);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const bool cut =
            WriteTextField(file, texts[k] ? std::u16string_view(*texts[k]) : std::u16string_view());
        // The last field repeats the 25th, which was counted already.
        if (cut && k + 1 != texts.size()) file.TextCut();
    }
    file.RecordWritten();
}

void WriteDeviceContactRecord(const DeviceContactRecord& record, BackupFileWriter& file) {
    for (std::size_t i = 0; i < kExtendedPropertyCount; ++i) {
        const ExtendedValue& value = record.extended[i];
        if (IsStreamProperty(kExtendedProperties[i])) {
            file.WriteU32(static_cast<std::uint32_t>(value.bytes.size()));
            file.WriteBytes(value.bytes);
            continue;
        }
        if (!value.present) {
            file.WriteU32(0);
            continue;
        }
        // Up to its first zero, as the store hands a text out.
        const std::u16string_view text(value.text.c_str());
        file.WriteU32(static_cast<std::uint32_t>(2 * (text.size() + 1)));
        file.WriteUnits(text);
        file.WriteUnits(std::u16string_view(u"\0", 1));
    }
    file.WriteDate(record.firstDate);
    file.WriteDate(record.secondDate);
    file.WriteU32(record.itemValue);
    for (std::size_t k = 1; k <= kStoreTextCount; ++k) WriteTextField(file, record.texts[k - 1]);
    WriteTextField(file, record.texts[kRepeatedTextField - 1]);
    file.RecordWritten();
}

namespace {

void WriteSimText(std::span<const char16_t> field, BackupFileWriter& file) {
    std::size_t units = 0;
    while (units < field.size() && field[units] != 0) ++units;
    if (units > kMaxSimTextUnits) file.TextCut();
    units = std::min(units, kMaxSimTextUnits);
    file.WriteU32(static_cast<std::uint32_t>(2 * units));
    file.WriteUnits(std::u16string_view(field.data(), units));
}

}  // namespace

void WriteSimEntryRecord(const SimEntryFields& entry, BackupFileWriter& file) {
    file.WriteU32(entry.addressType);
    file.WriteU32(entry.numberingPlan);
    WriteSimText(entry.text, file);
    WriteSimText(entry.address, file);
    file.RecordWritten();
}

}  // namespace kelvo::backupfile
