// Little-endian field writer and reader for the remote API's frames.
//
// The reader never reads past its span: once a field does not fit, every
// later read fails too, so a decoder can read all fields and check ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::wire {

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void U8(std::uint8_t value) { out_.push_back(value); }
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void Raw(std::span<const std::uint8_t> bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    // u32 byte count, then UTF-16LE code units.
    void Text(std::u16string_view text);
    // Overwrites 4 bytes written earlier (the frame length).
    void PatchU32(std::size_t offset, std::uint32_t value);

    std::size_t size() const { return out_.size(); }

private:
    std::vector<std::uint8_t>& out_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t U8();
    std::uint16_t U16();
    std::uint32_t U32();
    // u32 byte count (at most maxBytes), then that many bytes, as a view.
    std::span<const std::uint8_t> Bytes(std::uint32_t maxBytes);
    // u32 byte count (even, at most maxBytes), then UTF-16LE code units.
    std::u16string Text(std::uint32_t maxBytes);

    bool ok() const { return ok_; }
    bool AtEnd() const { return ok_ && position_ == data_.size(); }

private:
    std::span<const std::uint8_t> Take(std::size_t count);
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

}  // namespace kelvo::wire
