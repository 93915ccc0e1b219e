/*
 * Answers resource lookups by type and id through KeptResourceBytes, using one shared object
 * without state.
 */
#include "ProgramResourceSource.h"

#include <kelvo/resources/ResourceData.h>

namespace kelvo::app {

namespace {

class CompiledResourceSource final : public link::IResourceSource {
public:
    std::optional<std::span<const std::uint8_t>> Find(std::string_view type,
                                                      int id) const override {
        return resources::KeptResourceBytes(type, id);
    }
};

}  // namespace

const link::IResourceSource& ProgramResources() {
    // Built on the first call, which C++ guards against concurrent callers.
    static const CompiledResourceSource resources;
    return resources;
}

}  // namespace kelvo::app
