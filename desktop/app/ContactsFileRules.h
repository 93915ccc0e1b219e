#pragma once
// Rules of the restore page's contacts files: which format "Export..."
// writes for the name and file type the user chose, which files "Add..."
// imports, and where an imported or pulled file goes in the data folder.

#include <kelvo/files/contacts_files.h>

#include <QString>
#include <QStringList>
#include <functional>

namespace kelvo::app {

// The file types of the export dialog, in the order offered: vCard 4.0,
// vCard 3.0, CSV.
QStringList ExportFilters();

struct ExportTarget {
    QString path;
    kelvo::files::ContactsFormat format = kelvo::files::ContactsFormat::VCard4;
    bool suffixAdded = false;  // the name had none of ours: the chosen type's was added
};

// A name ending in .csv is CSV and one ending in .vcf a vCard (3.0 when that
// type was chosen); any other name gets the chosen type's suffix.
ExportTarget ExportTargetOf(const QString& path, const QString& chosenFilter);

// Files "Add..." converts into a backup file rather than catalogues.
bool IsVCardPath(const QString& path);

// "<folder><name>.cvs" after the source's display name, or "<name> (2).cvs"
// and so on when that is taken: an import never replaces a file.
QString ImportedBackupPath(const QString& folder, const QString& source,
                           const std::function<bool(const QString&)>& taken);

// The same for the address book "Add from address book..." pulls, after the
// name the server gives it: '/', backslash and control characters become '_', no
// leading dot, at most 80 characters.
QString PulledBackupPath(const QString& folder, const QString& bookName,
                         const std::function<bool(const QString&)>& taken);

// "<folder><name>.cvs", "<name> (2).cvs" and so on, the first not taken;
// "Contacts" when `name` is empty.
QString FreeBackupPath(const QString& folder, QString name,
                       const std::function<bool(const QString&)>& taken);

}  // namespace kelvo::app
