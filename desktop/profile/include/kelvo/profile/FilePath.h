// A path as Qt holds it and as the file system takes it, in the file
// system's encoding (QFile's), so that a name that is no valid UTF-8 still
// reaches the same file.
#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace kelvo::profile {

inline std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

inline QString PcPath(const std::filesystem::path& path) { return QFile::decodeName(path.c_str()); }

}  // namespace kelvo::profile
