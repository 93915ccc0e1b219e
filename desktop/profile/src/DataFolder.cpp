/*
 * Joins the data folder's name to an application-data path, with or without a trailing slash, and
 * creates the folder along with any missing parents.
 */
#include <kelvo/profile/DataFolder.h>

#include <QDir>
#include <QStandardPaths>

namespace kelvo::profile {

QString DataFolderUnder(const QString& appData) {
    QString folder = appData;
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + QLatin1String(kDataFolderName) + u'/';
}

QString PrepareDataFolder() {
    const QString folder =
        DataFolderUnder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QDir().mkpath(folder);
    return folder;
}

}  // namespace kelvo::profile
