#pragma once
// The data folder: where backups go by default and where a restore keeps
// its safety copies ("Kelvo Assistant" under the user's data folder).

#include <QString>

namespace kelvo::profile {

inline constexpr char kDataFolderName[] = "Kelvo Assistant";

// The data folder under an application-data folder, ending in '/'.
QString DataFolderUnder(const QString& appData);

// The data folder under the user's application-data folder; creates it
// (a failure is ignored: whoever writes there reports it).
QString PrepareDataFolder();

}  // namespace kelvo::profile
