// The program's compiled-in resources as the link and the jobs ask for
// them. Each resource is loaded once and kept for the source's life, as
// the link holds on to the bytes it is given.
#pragma once

#include <kelvo/link/resource_source.h>

#include <QByteArray>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace kelvo::cli {

class ProgramResourceSource final : public link::IResourceSource {
public:
    std::optional<std::span<const std::uint8_t>> Find(std::string_view type, int id) const override;

private:
    mutable std::mutex mutex_;
    mutable std::map<std::pair<std::string, int>, QByteArray> loaded_;
};

}  // namespace kelvo::cli
