// The desktop program's own resources, as the link needs them: the bytes of
// a resource found by type name ("EXE", "CPF") and number. The desktop
// program implements it over its compiled-in resources; tests over a set of
// their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kelvo::link {

class IResourceSource {
public:
    virtual ~IResourceSource() = default;
    // The resource's bytes, valid as long as the source; none when there is
    // no such resource.
    virtual std::optional<std::span<const std::uint8_t>> Find(std::string_view type,
                                                              int id) const = 0;
};

}  // namespace kelvo::link
