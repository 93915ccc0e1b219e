#include <kelvo/resources/ResourceData.h>

#include <QFile>
#include <QString>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "ProgramResources.h"

// Q_INIT_RESOURCE declares rcc's initialiser in the namespace it is used in,
// and rcc defines it in the global one.
static void InitCompiledResources() { Q_INIT_RESOURCE(kelvo_resources); }

namespace kelvo::resources {

// The resources are compiled into this library by rcc; a static library's
// resource initialiser runs only when something refers to it.
static void InitProgramResources() {
    static const bool done = [] {
        InitCompiledResources();
        return true;
    }();
    (void)done;
}

namespace {

// Types are plain words ("EXE", "CPF"); anything else names no resource.
bool IsResourceType(QStringView type) {
    if (type.isEmpty()) return false;
    for (QChar c : type)
        if (!(c.isLetterOrNumber() && c.unicode() < 128)) return false;
    return true;
}

QString ResourcePath(QStringView type, int id) {
    return QStringLiteral("%1/%2").arg(type.toString().toUpper()).arg(id);
}

}  // namespace

QByteArray ReadProgramResource(const QString& relativePath) {
    InitProgramResources();
    QFile file(QStringLiteral(":/kelvo/") + relativePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

bool ProgramResourceExists(const QString& relativePath) {
    InitProgramResources();
    return QFile::exists(QStringLiteral(":/kelvo/") + relativePath);
}

QByteArray LoadResourceData(QStringView type, int id) {
    return IsResourceType(type) ? ReadProgramResource(ResourcePath(type, id)) : QByteArray();
}

bool HasResource(QStringView type, int id) {
    return IsResourceType(type) && ProgramResourceExists(ResourcePath(type, id));
}

std::optional<std::span<const std::uint8_t>> KeptResourceBytes(std::string_view type, int id) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, QByteArray> kept;
    const std::lock_guard lock(mutex);
    const std::pair<std::string, int> key{std::string(type), id};
    auto found = kept.find(key);
    if (found == kept.end()) {
        const QString typeName =
            QString::fromLatin1(type.data(), static_cast<qsizetype>(type.size()));
        if (!HasResource(typeName, id)) return std::nullopt;
        found = kept.emplace(key, LoadResourceData(typeName, id)).first;
    }
    const QByteArray& bytes = found->second;
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                         static_cast<std::size_t>(bytes.size()));
}

}  // namespace kelvo::resources
