#pragma once

// Inside the library: the compiled-in resource tree below ":/kelvo/".

#include <QByteArray>
#include <QString>

namespace kelvo::resources {

// The bytes of ":/kelvo/" + relativePath; empty when there is no such file.
QByteArray ReadProgramResource(const QString& relativePath);
bool ProgramResourceExists(const QString& relativePath);

}  // namespace kelvo::resources
