/*
 * Turns what the backup page holds into a target path, tests whether that path can be written, and
 * splits a chosen path back into folder and name. BackupTargetOf comes first; its result goes to
 * TargetExists, whose answer PassesCreationTest needs to decide whether to remove the file it
 * opened.
 */
#include "BackupPageRules.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kelvo::app {

namespace {

qsizetype LastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

}  // namespace

bool BackupEnabled(const QString& name, bool device, bool sim) {
    return !name.isEmpty() && (device || sim);
}

QString DefaultBackupName(const QDate& date) {
    return QStringLiteral("Contacts_%1%2%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

bool HasBackupExtension(const QString& text) {
    return text.endsWith(QLatin1String(kBackupExtension), Qt::CaseInsensitive);
}

bool NameRefusedByFileSystem(const QString& name) {
    return name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(u'\0'));
}

BackupTarget BackupTargetOf(const QString& location, const QString& name) {
    // Refusal is judged from the name alone, as the location rightly holds separators. /data/ and
    // Mum give /data/Mum.cvs, shown as Mum.cvs.
    BackupTarget target{location + name, name, NameRefusedByFileSystem(name)};
    if (!HasBackupExtension(target.path)) {
        target.path += QLatin1String(kBackupExtension);
        target.displayName += QLatin1String(kBackupExtension);
    }
    return target;
}

bool TargetExists(const BackupTarget& target) {
    // exists() follows links; a dangling link still occupies the name.
    const QFileInfo info(target.path);
    return !target.nameRefused && (info.exists() || info.isSymLink());
}

bool PassesCreationTest(const BackupTarget& target, bool existedBefore) {
    if (target.nameRefused) return false;
    QFile file(target.path);
    // Append: create when missing, never truncate what is there.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    file.close();
    // Removes the empty file this test created, so that a job that never starts leaves nothing
    // behind.
    if (!existedBefore) file.remove();
    return true;
}

QString ChooserInitialName(const QString& name) {
    return HasBackupExtension(name) ? name : name + QLatin1String(kBackupExtension);
}

ChosenBackupFile SplitChosenPath(const QString& fullPath) {
    const qsizetype separator = LastSeparator(fullPath);
    // Without a separator the index is -1, so the location is empty and the name is the whole
    // text.
    ChosenBackupFile chosen{fullPath.left(separator + 1), fullPath.mid(separator + 1)};
    // Mum.old.cvs becomes Mum.old, while Mum.txt stays as it is.
    if (HasBackupExtension(chosen.name)) chosen.name.truncate(chosen.name.lastIndexOf(u'.'));
    return chosen;
}

}  // namespace kelvo::app
