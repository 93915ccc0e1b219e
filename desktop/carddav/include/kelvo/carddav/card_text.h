// The few things the client reads or changes in a card's text itself.
#pragma once

#include <string>
#include <string_view>

namespace kelvo::carddav {

// The UID of a card (unfolded, escapes undone); empty when it has none.
std::string CardUid(std::string_view card);

// The card with `uid` as its UID, in place of the one it had (or added
// before END:VCARD when it had none); the line folded at 75 octets.
std::string WithUid(std::string_view card, std::string_view uid);

}  // namespace kelvo::carddav
