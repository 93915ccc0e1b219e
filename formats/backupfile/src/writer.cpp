/*
 * Writes a backup file through one buffer into a byte sink, and corrects counts that turn out
 * different from those announced. The leading total goes first, then sections one after another,
 * then Finish; beginning a section closes the one before. Offsets taken from position() let Patch
 * find a count again, in the buffer or in the sink. A failed write or overwrite sets failed_,
 * which Finish reports.
 */
#include "kelvo/backupfile/writer.h"

#include <array>
#include <memory>

namespace kelvo::backupfile {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::array<std::uint8_t, 4> LittleEndian(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace

BackupFileWriter::BackupFileWriter(ByteSink& sink)
    : sink_(sink),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kBufferBytes)),
      data_(buffer_.get()),
      capacity_(kBufferBytes) {}

BackupFileWriter::~BackupFileWriter() {
    // The result is lost here, so a caller that needs it must call Finish itself.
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
    // With 10 announced and 8 written, the stored count becomes 8, and 8 is added to the sum
    // checked against the leading total.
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
    // flushed_ counts the bytes already passed to the sink: with 65536 flushed, offset 65540 is
    // index 4 in data_.
    if (offset >= flushed_) {
        // Still in the buffer: no need to touch the sink out of order.
        const std::size_t at = static_cast<std::size_t>(offset - flushed_);
        for (std::size_t i = 0; i < bytes.size(); ++i) data_[at + i] = bytes[i];
        return;
    }
    Flush();
    if (!sink_.Overwrite(offset, bytes)) failed_ = true;
}

void BackupFileWriter::Flush() {
    if (used_ != 0) {
        if (!sink_.Write(std::span<const std::uint8_t>(data_, used_))) failed_ = true;
        flushed_ += used_;
        used_ = 0;
    }
    if (capacity_ > kBufferBytes) {
        // A record larger than the buffer is gone: back to the usual size.
        buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferBytes);
        data_ = buffer_.get();
        capacity_ = kBufferBytes;
    }
}

void BackupFileWriter::MakeRoom(std::size_t bytes) {
    // May replace the buffer, so a pointer got from earlier room must not be used afterwards.
    Flush();
    if (bytes <= capacity_) return;
    buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    data_ = buffer_.get();
    capacity_ = bytes;
}

void BackupFileWriter::WriteLongBytes(std::span<const std::uint8_t> bytes) {
    Flush();
    if (bytes.size() >= capacity_) {
        // Handed on as they are rather than copied.
        if (!sink_.Write(bytes)) failed_ = true;
        flushed_ += bytes.size();
        return;
    }
    Used(StoreBytes(data_, bytes));
}

void BackupFileWriter::WriteLongUnits(std::u16string_view units) {
    Flush();
    // Flush has brought the buffer back to 65536 bytes, so a step of 32768 units fills it exactly.
    const std::size_t step = capacity_ / 2;
    for (std::size_t at = 0; at < units.size(); at += step) {
        const std::u16string_view part = units.substr(at, step);
        Used(StoreUnits(Room(2 * part.size()), part));
    }
}

}  // namespace kelvo::backupfile
