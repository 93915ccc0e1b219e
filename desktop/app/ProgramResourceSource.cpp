#include "ProgramResourceSource.h"

#include <kelvo/resources/ResourceData.h>

#include <QByteArray>
#include <QString>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace kelvo::app {

namespace {

// Each resource is loaded once and kept: the link holds on to the bytes.
class CompiledResourceSource final : public link::IResourceSource {
public:
    std::optional<std::span<const std::uint8_t>> Find(std::string_view type,
                                                      int id) const override {
        const std::lock_guard lock(m_mutex);
        const std::pair<std::string, int> key{std::string(type), id};
        auto found = m_loaded.find(key);
        if (found == m_loaded.end()) {
            const QString typeName =
                QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
            if (!resources::HasResource(typeName, id)) return std::nullopt;
            found = m_loaded.emplace(key, resources::LoadResourceData(typeName, id)).first;
        }
        const QByteArray& bytes = found->second;
        return std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size()));
    }

private:
    mutable std::mutex m_mutex;
    mutable std::map<std::pair<std::string, int>, QByteArray> m_loaded;
};

}  // namespace

const link::IResourceSource& ProgramResources() {
    static const CompiledResourceSource resources;
    return resources;
}

}  // namespace kelvo::app
