/*
 * Passes each lookup straight to the kept resource bytes and holds no state of its own.
 */
#include "program_resources.h"

#include <kelvo/resources/ResourceData.h>

namespace kelvo::cli {

std::optional<std::span<const std::uint8_t>> ProgramResourceSource::Find(std::string_view type,
                                                                         int id) const {
    return resources::KeptResourceBytes(type, id);
}

}  // namespace kelvo::cli
