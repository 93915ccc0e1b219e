/*
 * Decides formats and file paths from names alone, without writing any file. Export targets come
 * from the typed suffix first and the chosen filter second. Imported and pulled books both end in
 * FreeBackupPath, which asks the caller's `taken` about one candidate after another.
 */
#include "ContactsFileRules.h"

#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>

#include "BackupCatalogue.h"

namespace kelvo::app {

using kelvo::files::ContactsFormat;

namespace {

bool EndsWith(const QString& path, const char* suffix) {
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

}  // namespace

// ExportTargetOf picks entries by position, 1 for vCard 3.0 and 2 for CSV, so a change of order
// must be made there too.
QStringList ExportFilters() {
    return {resources::LoadText(resources::kTextVCard4Filter),
            resources::LoadText(resources::kTextVCard3Filter),
            resources::LoadText(resources::kTextCsvFilter)};
}

// A known suffix beats the filter: "list.csv" with a vCard filter is still CSV. "list.txt" with
// the vCard 3.0 filter becomes "list.txt.vcf". A filter text that matches no entry counts as vCard
// 4.0.
ExportTarget ExportTargetOf(const QString& path, const QString& chosenFilter) {
    const QStringList filters = ExportFilters();
    const bool csvChosen = chosenFilter == filters[2];
    const bool vcard3Chosen = chosenFilter == filters[1];
    if (EndsWith(path, ".csv")) return {path, ContactsFormat::Csv, false};
    const ContactsFormat vcard = vcard3Chosen ? ContactsFormat::VCard3 : ContactsFormat::VCard4;
    if (EndsWith(path, ".vcf")) return {path, vcard, false};
    if (csvChosen) return {path + QStringLiteral(".csv"), ContactsFormat::Csv, true};
    return {path + QStringLiteral(".vcf"), vcard, true};
}

bool IsVCardPath(const QString& path) { return EndsWith(path, ".vcf") || EndsWith(path, ".vcard"); }

QString ImportedBackupPath(const QString& folder, const QString& source,
                           const std::function<bool(const QString&)>& taken) {
    return FreeBackupPath(folder, DisplayName(source), taken);
}

QString PulledBackupPath(const QString& folder, const QString& bookName,
                         const std::function<bool(const QString&)>& taken) {
    // The name comes from the server: it must stay one file in the folder.
    QString name;
    // Replacing comes before the dots are stripped: "../x" becomes ".._x" and then "_x".
    for (const QChar c : bookName.trimmed()) {
        const bool unfit = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull() ||
                           c.category() == QChar::Other_Control;
        name += unfit ? QLatin1Char('_') : c;
    }
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    // Counted in UTF-16 units, before any repeat number and the suffix are added. The cut can
    // leave a space at the end, hence the second trim below.
    constexpr qsizetype kLongest = 80;
    if (name.size() > kLongest) name.truncate(kLongest);
    return FreeBackupPath(folder, name.trimmed(), taken);
}

QString FreeBackupPath(const QString& folder, QString name,
                       const std::function<bool(const QString&)>& taken) {
    if (name.isEmpty()) name = QStringLiteral("Contacts");
    QString base = folder;
    if (!base.isEmpty() && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    // With "Ann.cvs" taken, the second pass tries "Ann (2).cvs". The loop ends only when `taken`
    // returns false; an empty `taken` accepts the first path.
    for (int repeat = 1;; ++repeat) {
        const QString tail = repeat > 1 ? QStringLiteral(" (%1)").arg(repeat) : QString();
        const QString path = base + name + tail + QStringLiteral(".cvs");
        if (!taken || !taken(path)) return path;
    }
}

}  // namespace kelvo::app
