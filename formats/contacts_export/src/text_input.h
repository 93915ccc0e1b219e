// The text of a file to import, read block by block: UTF-16 with a byte
// order mark turned into UTF-8 as it comes, a UTF-8 byte order mark dropped,
// and no more read than a limit allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelvo/backupfile/byte_stream.h"

namespace kelvo::contacts_export::detail {

class TextInput {
public:
    enum class Stop { None, End, TooLarge, NotText };

    TextInput(backupfile::ByteSource& source, std::uint64_t limitBytes);
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;

    // The text read and not yet consumed; valid until the next More().
    std::string_view Window() const { return std::string_view(text_).substr(begin_); }
    void Consume(std::size_t count) { begin_ += count; }
    // Reads on, keeping the window's text in front of the new; false once the
    // input ended, went past its limit or held what is no text (damaged
    // UTF-16, a zero byte: stop()). The text before a problem comes first.
    bool More();
    Stop stop() const { return stop_; }
    // Bytes of the file read so far.
    std::uint64_t bytesRead() const { return read_; }
    // Whether the file starts with a byte order mark, which says what its
    // text is (known once More() has read).
    bool marked() const { return marked_; }

private:
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be };
    void AppendUtf16(const std::uint8_t* bytes, std::size_t count);

    backupfile::ByteSource& source_;
    std::uint64_t limit_;
    std::uint64_t read_ = 0;
    std::string text_;
    std::size_t begin_ = 0;
    std::vector<std::uint8_t> block_;
    Encoding encoding_ = Encoding::Unknown;
    int oddByte_ = -1;            // the first byte of a code unit split between blocks
    char16_t highSurrogate_ = 0;  // waiting for its low half
    Stop stop_ = Stop::None;
    bool marked_ = false;
};

}  // namespace kelvo::contacts_export::detail
