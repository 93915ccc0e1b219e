#include "program_resources.h"

#include <kelvo/resources/ResourceData.h>

#include <QString>

namespace kelvo::cli {

std::optional<std::span<const std::uint8_t>> ProgramResourceSource::Find(std::string_view type,
                                                                         int id) const {
    const std::lock_guard lock(mutex_);
    const std::pair<std::string, int> key{std::string(type), id};
    auto found = loaded_.find(key);
    if (found == loaded_.end()) {
        const QString typeName =
            QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
        if (!resources::HasResource(typeName, id)) return std::nullopt;
        found = loaded_.emplace(key, resources::LoadResourceData(typeName, id)).first;
    }
    const QByteArray& bytes = found->second;
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                         static_cast<std::size_t>(bytes.size()));
}

}  // namespace kelvo::cli
