// Base64 (RFC 4648) for pictures and other streams inside vCard and CSV.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::contacts_export::detail {

std::string Base64Encode(std::span<const std::uint8_t> bytes);
void AppendBase64(std::span<const std::uint8_t> bytes, std::string& out);
// White space is skipped (2.1 and folded values carry it); none when any
// other character is not of the alphabet or the padding is wrong.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace kelvo::contacts_export::detail
