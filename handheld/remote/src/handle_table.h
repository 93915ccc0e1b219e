// Handles of one session: small numbers standing for open objects. Numbers
// are never reused within a session, so a stale number cannot reach a newer
// object; the table owns the objects and frees them when it goes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace handheld::remote {

template <class T>
class HandleTable {
public:
    static constexpr std::size_t kMaxOpen = 256;
    // Session handles stay below the predefined registry keys (0x80000000).
    static constexpr std::uint32_t kLastNumber = 0x7FFFFFFFu;

    // The new handle, or none when too many are open.
    std::optional<std::uint32_t> Add(T object) {
        if (objects_.size() >= kMaxOpen || next_ > kLastNumber) return std::nullopt;
        const std::uint32_t number = next_++;
        objects_.emplace(number, std::move(object));
        return number;
    }
    T* Find(std::uint32_t number) {
        auto it = objects_.find(number);
        return it == objects_.end() ? nullptr : &it->second;
    }
    bool Remove(std::uint32_t number) { return objects_.erase(number) == 1; }
    std::size_t size() const { return objects_.size(); }

private:
    std::map<std::uint32_t, T> objects_;
    std::uint32_t next_ = 1;
};

}  // namespace handheld::remote
