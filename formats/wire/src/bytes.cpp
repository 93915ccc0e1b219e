#include "kelvo/wire/bytes.h"

namespace kelvo::wire {

void ByteWriter::U16(std::uint16_t value) {
    out_.push_back(static_cast<std::uint8_t>(value & 0xFFu));
    out_.push_back(static_cast<std::uint8_t>(value >> 8));
}

void ByteWriter::U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out_.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFu));
}

void ByteWriter::Text(std::u16string_view text) {
    U32(static_cast<std::uint32_t>(text.size() * 2));
    for (char16_t unit : text) U16(static_cast<std::uint16_t>(unit));
}

void ByteWriter::PatchU32(std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        out_[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu);
}

std::span<const std::uint8_t> ByteReader::Take(std::size_t count) {
    if (!ok_ || data_.size() - position_ < count) {
        ok_ = false;
        return {};
    }
    auto part = data_.subspan(position_, count);
    position_ += count;
    return part;
}

std::uint8_t ByteReader::U8() {
    auto part = Take(1);
    return part.empty() ? 0 : part[0];
}

std::uint16_t ByteReader::U16() {
    auto part = Take(2);
    if (part.empty()) return 0;
    return static_cast<std::uint16_t>(part[0] | (part[1] << 8));
}

std::uint32_t ByteReader::U32() {
    auto part = Take(4);
    if (part.empty()) return 0;
    return static_cast<std::uint32_t>(part[0]) | (static_cast<std::uint32_t>(part[1]) << 8) |
           (static_cast<std::uint32_t>(part[2]) << 16) |
           (static_cast<std::uint32_t>(part[3]) << 24);
}

std::span<const std::uint8_t> ByteReader::Bytes(std::uint32_t maxBytes) {
    const std::uint32_t count = U32();
    if (count > maxBytes) ok_ = false;
    return Take(count);
}

std::u16string ByteReader::Text(std::uint32_t maxBytes) {
    const std::uint32_t count = U32();
    if (count > maxBytes || count % 2 != 0) ok_ = false;
    auto part = Take(count);
    std::u16string text;
    text.reserve(part.size() / 2);
    for (std::size_t i = 0; i + 1 < part.size(); i += 2)
        text.push_back(static_cast<char16_t>(part[i] | (part[i + 1] << 8)));
    return text;
}

}  // namespace kelvo::wire
