// Contacts for a demonstration handheld and for load tests. Both are
// deterministic: the same call gives the same contacts byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "handheld/pim/contact_record.h"

namespace handheld::pim {

// About 120 contacts with names in Latin (with accents), Cyrillic, Greek and
// Chinese script, phone numbers, addresses, some birthdays, some pictures
// (small PNG images) and ring tones (small WAV sounds), some long notes.
std::vector<ContactRecord> DemoContacts();

// `count` plain generated contacts ("Contact 0001" ...), every fifth with a
// picture.
std::vector<ContactRecord> GeneratedContacts(std::size_t count);

// A small, valid PNG image: `size` × `size` pixels in two colours.
std::vector<std::uint8_t> MakePng(std::uint32_t size, std::uint32_t colourA, std::uint32_t colourB);
// A short, valid 8 kHz 8-bit mono WAV tone.
std::vector<std::uint8_t> MakeWav(std::uint32_t frequency, std::uint32_t milliseconds);

}  // namespace handheld::pim
