// Broadcast messages posted on the emulated handheld (for example the
// setting-change message after new connection settings). Nothing receives
// them; they are recorded in the handheld folder so that tests and the
// `handheld` command can see what was posted, in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace handheld {

struct Broadcast {
    std::int64_t sequence{};  // increasing, in order of posting
    std::uint32_t window{};   // HWND_BROADCAST for a broadcast
    std::uint32_t message{};
    std::uint64_t wParam{};
    std::u16string text;  // the text lParam pointed to (empty when none)
};

class Broadcasts {
public:
    virtual ~Broadcasts() = default;
    virtual bool Post(std::uint32_t window, std::uint32_t message, std::uint64_t wParam,
                      std::u16string_view text) = 0;
    virtual std::vector<Broadcast> List() = 0;
    virtual bool Clear() = 0;
};

}  // namespace handheld
