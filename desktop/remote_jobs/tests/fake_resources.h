// Resources of the test's own, by type and number.
#pragma once

#include <kelvo/link/resource_source.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::jobs::testing {

class FakeResources final : public link::IResourceSource {
public:
    void Add(std::string type, int id, std::vector<std::uint8_t> bytes) {
        resources_[{std::move(type), id}] = std::move(bytes);
    }
    std::optional<std::span<const std::uint8_t>> Find(std::string_view type,
                                                      int id) const override {
        const auto found = resources_.find({std::string(type), id});
        if (found == resources_.end()) return std::nullopt;
        return std::span<const std::uint8_t>(found->second);
    }

private:
    std::map<std::pair<std::string, int>, std::vector<std::uint8_t>> resources_;
};

}  // namespace kelvo::jobs::testing
