// The JSON form of the contact store (`handheld contacts DIR list --json`):
// an array in store order, each contact an object with
//   "texts"      48 strings in schema order, null where absent,
//   "dates"      2 numbers (OLE automation dates, 949998 for none),
//   "item"       the item value (object identifier),
//   "properties" identifier ("0x00A8001F") → string for a text, or
//                {"stream": base64} for a stream.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "handheld/pim/contact_record.h"

namespace handheld::pim {

std::string ContactsToJson(std::span<const ContactRecord> contacts);

// Helpers shared with other JSON writers of the handheld.
void AppendJsonString(std::string& out, std::u16string_view text);  // quoted, escaped UTF-8
std::string Base64(std::span<const std::uint8_t> bytes);

}  // namespace handheld::pim
