// The program's compiled-in resources as the link and the jobs ask for
// them; the bytes are kept for the whole run, as the link holds on to them.
#pragma once

#include <kelvo/link/resource_source.h>

namespace kelvo::cli {

class ProgramResourceSource final : public link::IResourceSource {
public:
    std::optional<std::span<const std::uint8_t>> Find(std::string_view type, int id) const override;
};

}  // namespace kelvo::cli
