/*
 * Hands a parser the text of a source through a window that grows at its end. Each More() drops
 * what was consumed, reads one block and appends it as UTF-8; the first read also settles the
 * encoding. A UTF-16 unit or surrogate pair cut by a block's end waits in oddByte_ and
 * highSurrogate_ for the next block. Once stop_ is set, every later More() returns false, and
 * stop() tells the caller why.
 */
#include "text_input.h"

#include <kelvo/base/unicode.h>

#include <cstring>

namespace kelvo::contacts_export::detail {
namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;

}  // namespace

TextInput::TextInput(backupfile::ByteSource& source, std::uint64_t limitBytes)
    : source_(source), limit_(limitBytes), block_(kBlockBytes) {}

bool TextInput::More() {
    if (stop_ != Stop::None) return false;
    // Consumed text is erased here and not in Consume(), so views into the window last until the
    // next read, and the rest is moved once per block instead of once per line.
    if (begin_ != 0) {
        text_.erase(0, begin_);
        begin_ = 0;
    }
    std::size_t got = source_.Read(block_);
    // The byte order mark is judged on three bytes, however the first read
    // ends.
    while (encoding_ == Encoding::Unknown && got != 0 && got < 3) {
        const std::size_t more = source_.Read(std::span(block_).subspan(got, 3 - got));
        if (more == 0) break;
        got += more;
    }
    if (got == 0) {
        // A code unit or a surrogate pair cut off by the end is no text.
        stop_ = oddByte_ >= 0 || highSurrogate_ != 0 ? Stop::NotText : Stop::End;
        return false;
    }
    read_ += got;
    // Tested before the block is appended, so nothing of the block that passes the limit reaches
    // the window. A file of exactly the limit is accepted.
    if (read_ > limit_) {
        stop_ = Stop::TooLarge;
        return false;
    }
    const std::uint8_t* bytes = block_.data();
    if (encoding_ == Encoding::Unknown) {
        // Without a mark the bytes are passed on as UTF-8 and not checked here, except for zero
        // bytes.
        encoding_ = Encoding::Utf8;
        if (got >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) encoding_ = Encoding::Utf16Le;
        if (got >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) encoding_ = Encoding::Utf16Be;
        const bool utf8Mark = got >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
        const std::size_t mark = encoding_ != Encoding::Utf8 ? 2 : utf8Mark ? 3 : 0;
        marked_ = mark != 0;
        bytes += mark;
        got -= mark;
    }
    if (encoding_ == Encoding::Utf8) {
        // No text holds a zero byte: what follows one is not read on.
        const auto* zero = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, got));
        text_.append(reinterpret_cast<const char*>(bytes),
                     zero ? static_cast<std::size_t>(zero - bytes) : got);
        if (zero) stop_ = Stop::NotText;
    } else {
        AppendUtf16(bytes, got);
    }
    // What was taken before a problem is read first; the next call says it.
    return true;
}

void TextInput::AppendUtf16(const std::uint8_t* bytes, std::size_t count) {
    const bool little = encoding_ == Encoding::Utf16Le;
    std::size_t i = 0;
    const auto unitAt = [&](int first, std::uint8_t second) {
        const auto a = static_cast<std::uint8_t>(first);
        return static_cast<char16_t>(little ? a | second << 8 : a << 8 | second);
    };
    while (i < count) {
        char16_t unit = 0;
        // The kept byte is the first of its unit: 3D at the end of one block and D8 at the start
        // of the next make D83D in little endian.
        if (oddByte_ >= 0) {
            unit = unitAt(oddByte_, bytes[i]);
            oddByte_ = -1;
            i += 1;
        } else if (i + 1 < count) {
            unit = unitAt(bytes[i], bytes[i + 1]);
            i += 2;
        } else {
            oddByte_ = bytes[i];
            return;
        }
        if (highSurrogate_ != 0) {
            // After a high half only a low half may follow.
            if (unit < 0xDC00 || unit > 0xDFFF) {
                stop_ = Stop::NotText;
                return;
            }
            // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            const char32_t point =
                0x10000 + ((char32_t{highSurrogate_} - 0xD800) << 10) + (unit - 0xDC00);
            highSurrogate_ = 0;
            base::AppendUtf8(text_, point);
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            continue;
        }
        // A low half with no high half waiting, or a zero unit, ends the text; what was decoded
        // before it stays in the window.
        if ((unit >= 0xDC00 && unit <= 0xDFFF) || unit == 0) {
            stop_ = Stop::NotText;
            return;
        }
        base::AppendUtf8(text_, unit);
    }
}

}  // namespace kelvo::contacts_export::detail
