#include "charset.h"

#include <iconv.h>

#include <algorithm>
#include <memory>

#include "utf.h"

namespace kelvo::contacts_export::detail {
namespace {

// iconv's name of the fallback.
constexpr std::string_view kFallbackIconvName = "WINDOWS-1252";

struct IconvCloser {
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// Control characters that no text file holds (binary files do).
bool HasBinaryBytes(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f';
    });
}

std::optional<ImportError> FromNamed(std::string& value, std::string_view named, std::size_t line) {
    std::string converted;
    switch (ToUtf8(value, named, converted)) {
        case Converted::UnknownCharset:
            return ImportError{ImportProblem::UnknownCharset, 0, std::string(named)};
        case Converted::BadBytes:
            return ImportError{ImportProblem::NotInCharset, line, std::string(named)};
        case Converted::Ok:
            break;
    }
    if (converted.find('\0') != std::string::npos)
        return ImportError{ImportProblem::NotText, line, {}};
    value = std::move(converted);
    return std::nullopt;
}

std::optional<ImportError> FromFallback(std::string& value, std::size_t line) {
    std::string converted;
    if (ToUtf8(value, kFallbackIconvName, converted) != Converted::Ok)
        return ImportError{ImportProblem::NotText, line, std::string(kFallbackCharset)};
    value = std::move(converted);
    return std::nullopt;
}

}  // namespace

Converted ToUtf8(std::string_view bytes, std::string_view charset, std::string& out) {
    const iconv_t opened = iconv_open("UTF-8", std::string(charset).c_str());
    if (opened == reinterpret_cast<iconv_t>(-1)) return Converted::UnknownCharset;
    const std::unique_ptr<void, IconvCloser> handle(opened);
    out.assign(bytes.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const std::size_t result = iconv(opened, &in, &inLeft, &to, &toLeft);
    if (result == static_cast<std::size_t>(-1) || inLeft != 0) return Converted::BadBytes;
    out.resize(out.size() - toLeft);
    return Converted::Ok;
}

std::optional<ImportError> DecodeValue(std::string& value, std::string_view named, std::size_t line,
                                       bool& usedFallback) {
    if (!named.empty()) return FromNamed(value, named, line);
    if (IsUtf8(value)) return std::nullopt;
    if (auto error = FromFallback(value, line)) return error;
    usedFallback = true;
    return std::nullopt;
}

std::optional<ImportError> DecodeFields(std::vector<std::string>& fields, std::string_view named,
                                        std::size_t line, bool& fallback) {
    for (std::string& field : fields) {
        if (field.find('\0') != std::string::npos)
            return ImportError{ImportProblem::NotText, line, {}};
    }
    if (!named.empty()) {
        for (std::string& field : fields)
            if (auto error = FromNamed(field, named, line)) return error;
        return std::nullopt;
    }
    if (!fallback && std::all_of(fields.begin(), fields.end(),
                                 [](const std::string& field) { return IsUtf8(field); }))
        return std::nullopt;
    for (std::string& field : fields) {
        if (HasBinaryBytes(field)) return ImportError{ImportProblem::NotText, line, {}};
        if (auto error = FromFallback(field, line)) return error;
    }
    fallback = true;
    return std::nullopt;
}

}  // namespace kelvo::contacts_export::detail
