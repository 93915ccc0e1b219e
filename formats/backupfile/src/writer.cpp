#include "kelvo/backupfile/writer.h"

#include <array>
#include <bit>

namespace kelvo::backupfile {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::array<std::uint8_t, 4> LittleEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace

BackupFileWriter::BackupFileWriter(ByteSink& sink) : sink_(sink) { buffer_.reserve(kBufferBytes); }

BackupFileWriter::~BackupFileWriter() {
    if (!finished_) Finish();
}

void BackupFileWriter::WriteLeadingTotal(std::uint32_t total) {
    totalOffset_ = position();
    announcedTotal_ = total;
    WriteU32(total);
}

void BackupFileWriter::BeginSection(Section section, std::uint32_t announced) {
    EndSection();
    WriteUnits(section == Section::Device ? kDeviceMarker : kSimMarker);
    open_ = SectionState{position(), announced, 0};
    written_ = 0;
    WriteU32(announced);
}

void BackupFileWriter::EndSection() {
    if (!open_) return;
    if (written_ != open_->announced) Patch(open_->countOffset, written_);
    sectionTotals_ += written_;
    open_.reset();
    written_ = 0;
}

bool BackupFileWriter::Finish() {
    if (finished_) return !failed_;
    EndSection();
    if (totalOffset_ && sectionTotals_ != announcedTotal_) Patch(*totalOffset_, sectionTotals_);
    Flush();
    finished_ = true;
    return !failed_;
}

void BackupFileWriter::Patch(std::uint64_t offset, std::uint32_t value) {
    const auto bytes = LittleEndian(value);
    if (offset >= flushed_) {
        // Still in the buffer: no need to touch the sink out of order.
        const std::size_t at = static_cast<std::size_t>(offset - flushed_);
        for (std::size_t i = 0; i < bytes.size(); ++i) buffer_[at + i] = bytes[i];
        return;
    }
    Flush();
    if (!sink_.Overwrite(offset, bytes)) failed_ = true;
}

void BackupFileWriter::Flush() {
    if (buffer_.empty()) return;
    if (!sink_.Write(buffer_)) failed_ = true;
    flushed_ += buffer_.size();
    buffer_.clear();
}

void BackupFileWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    if (buffer_.size() + bytes.size() > kBufferBytes) {
        Flush();
        if (bytes.size() >= kBufferBytes) {
            if (!sink_.Write(bytes)) failed_ = true;
            flushed_ += bytes.size();
            return;
        }
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void BackupFileWriter::WriteU32(std::uint32_t value) { WriteBytes(LittleEndian(value)); }

void BackupFileWriter::WriteDate(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    WriteU32(static_cast<std::uint32_t>(bits));
    WriteU32(static_cast<std::uint32_t>(bits >> 32));
}

void BackupFileWriter::WriteUnits(std::u16string_view units) {
    if (buffer_.size() + 2 * units.size() > kBufferBytes) Flush();
    if (2 * units.size() > kBufferBytes) {
        for (std::size_t at = 0; at < units.size(); at += kBufferBytes / 2)
            WriteUnits(units.substr(at, kBufferBytes / 2));
        return;
    }
    // Sized once: a record writes some fifty texts.
    const std::size_t at = buffer_.size();
    buffer_.resize(at + 2 * units.size());
    std::uint8_t* out = buffer_.data() + at;
    for (const char16_t unit : units) {
        *out++ = static_cast<std::uint8_t>(unit);
        *out++ = static_cast<std::uint8_t>(unit >> 8);
    }
}

}  // namespace kelvo::backupfile
