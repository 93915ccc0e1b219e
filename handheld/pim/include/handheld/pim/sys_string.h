// A system string as the contact store hands it out: the caller owns it and
// frees it (here: when it goes out of scope, or with Free()). A null string
// is "no text".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace handheld::pim {

class SysString {
public:
    SysString() = default;
    explicit SysString(std::u16string text) : text_(std::move(text)) {}

    bool IsNull() const { return !text_.has_value(); }
    // Zero-terminated; null for a null string.
    const char16_t* c_str() const { return text_ ? text_->c_str() : nullptr; }
    std::u16string_view view() const {
        return text_ ? std::u16string_view(*text_) : std::u16string_view();
    }
    std::size_t length() const { return text_ ? text_->size() : 0; }
    void Free() { text_.reset(); }

private:
    std::optional<std::u16string> text_;
};

}  // namespace handheld::pim
