#include <resources/ResourceData.h>

#include "ProgramResources.h"

#include <QFile>

// The resources are compiled into this library by rcc; a static library's
// resource initialiser runs only when something refers to it.
static void InitProgramResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(kelvo_resources);
        return true;
    }();
    (void)done;
}

namespace {

QString ResourcePath(QStringView type, int id)
{
    return QStringLiteral("%1/%2").arg(type.toString().toUpper()).arg(id);
}

} // namespace

QByteArray ReadProgramResource(const QString& relativePath)
{
    InitProgramResources();
    QFile file(QStringLiteral(":/kelvo/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool ProgramResourceExists(const QString& relativePath)
{
    InitProgramResources();
    return QFile::exists(QStringLiteral(":/kelvo/") + relativePath);
}

QByteArray LoadResourceData(QStringView type, int id) { return ReadProgramResource(ResourcePath(type, id)); }

bool HasResource(QStringView type, int id) { return ProgramResourceExists(ResourcePath(type, id)); }
