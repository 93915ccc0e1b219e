// The restore page's contacts files: "Export..." in the list's context menu
// writes a backup file's contacts as vCards or CSV for other programs, and
// vCards chosen with "Add..." become backup files in the data folder.

#include <kelvo/base/dialog_result.h>
#include <kelvo/files/contacts_files.h>
#include <kelvo/profile/FilePath.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QScopeGuard>
#include <QStandardPaths>
#include <string>

#include "BackupCatalogue.h"
#include "ContactsFileRules.h"
#include "MainDialogFileDialogs.h"
#include "PageHost.h"
#include "RestorePage.h"

namespace kelvo::app {

namespace {

using profile::FsPath;

// For display only: cleanPath folds "a/./b//c.vcf" into "a/b/c.vcf" before the separators become
// the platform's own. File calls get the path as it came.
QString Shown(const QString& path) { return QDir::toNativeSeparators(QDir::cleanPath(path)); }

// `why` arrives as bytes in the local 8-bit encoding and has to be decoded before it is put into
// the text.
QString CannotReadLine(const QString& path, const std::string& why) {
    return resources::FillText(resources::LoadText(resources::kTextCannotRead),
                               {Shown(path), QString::fromLocal8Bit(why)});
}

// A wait cursor while the files are read and written; it is gone before
// any box is shown.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. Leaving
    // that to the destructor covers every way out of the block.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take one off the stack that somebody else
    // had set.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void RestorePage::SetUpExportAction() {
    if (m_pRestoreList == nullptr) {
        return;
    }
    m_pExportAction = new QAction(resources::LoadText(resources::kTextExportMenu), m_pRestoreList);
    // Disabled until a line is selected; the selection handler below keeps it in step afterwards.
    m_pExportAction->setEnabled(false);
    m_pRestoreList->addAction(m_pExportAction);
    connect(m_pExportAction, &QAction::triggered, this, &RestorePage::OnExportContacts);
    // The selection model is not blocked while the page refills the list.
    connect(m_pRestoreList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_pExportAction->setEnabled(!m_pRestoreList->selectedItems().isEmpty()); });
}

// Goes from the selected line to its catalogue entry, asks for a target and writes the contacts
// there. Trouble with the backup and trouble with the target get different boxes, and leaving the
// dialog or declining to overwrite ends it without a word.
void RestorePage::OnExportContacts() {
    const QList<QListWidgetItem*> selected = m_pRestoreList->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // The row doubles as the index into the catalogue, so the list must show the entries in
    // catalogue order.
    const int row = m_pRestoreList->row(selected.front());
    // The negative check has to come first: a row of -1 cast to size_t would become a huge index.
    // The upper bound guards against a list longer than the catalogue.
    if (row < 0 || static_cast<std::size_t>(row) >= m_catalogue.size()) {
        return;
    }
    const QString backup = m_catalogue[static_cast<std::size_t>(row)].path;

    FileDialogRequest request;
    request.kind = FileDialogKind::SaveContacts;
    request.initialFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location may be unknown or name a folder that does not exist; the dialog then
    // opens in the home folder.
    if (request.initialFolder.isEmpty() || !QFileInfo(request.initialFolder).isDir()) {
        request.initialFolder = QDir::homePath();
    }
    // Only a suggestion: a backup displayed as "Friends" is offered as "Friends.vcf", and the user
    // may pick another name or format.
    request.initialName = DisplayName(backup) + QStringLiteral(".vcf");
    // Two semicolons are what Qt's file dialogs expect between filters in one string.
    request.filter = ExportFilters().join(QStringLiteral(";;"));
    QString chosenFilter;
    const FileDialogResult chosen = RunFileDialog(&m_host.Window(), request, &chosenFilter);
    if (!chosen || chosen->isEmpty()) {
        return;
    }
    // The format and final path follow from the chosen name together with the chosen filter.
    // `suffixAdded` marks a path that differs from the one the dialog saw, which is why only then
    // the page asks about overwriting itself.
    const ExportTarget target = ExportTargetOf(chosen->front(), chosenFilter);
    // The dialog asked about the name it was given, not the one with a suffix.
    if (target.suffixAdded && QFileInfo::exists(target.path) &&
        !m_host.AskSafely(resources::kTextOverwriteCaption,
                          resources::LoadText(resources::kTextOverwriteNamed)
                              .arg(QFileInfo(target.path).fileName()),
                          {}, resources::kTextOverwriteButton, resources::kTextCancel)) {
        return;
    }

    // Declared outside the block, because the result is needed after the wait cursor has gone.
    files::ContactsExport exported;
    bool written = false;
    std::string why;
    {
        const BusyCursor busy;
        exported = files::ExportContacts(FsPath(backup), target.format, {}, FsPath(target.path));
    }
    written = exported.problem == files::ContactsFileProblem::None;
    // SameFile gets its own wording here; the other problems bring their reason along. The text
    // ends up behind the target's path and a colon in the box for a failed write.
    why = exported.problem == files::ContactsFileProblem::SameFile
              ? std::string("it is the backup file itself")
              : exported.why;
    // Problems with the backup are reported and return from inside the switch. Problems with the
    // target and success both break out, and `written` tells them apart below.
    switch (exported.problem) {
        case files::ContactsFileProblem::CannotRead:
            m_host.ShowMessage(resources::kTextInvalidFileCaption, true,
                               CannotReadLine(backup, exported.why), {}, {}, resources::kTextOk,
                               false);
            return;
        case files::ContactsFileProblem::NotABackup:
        case files::ContactsFileProblem::Refused:
            m_host.ShowMessage(resources::kTextInvalidFileCaption, true,
                               resources::LoadText(resources::kTextInvalidFileLine), {}, {},
                               resources::kTextOk, false);
            return;
        case files::ContactsFileProblem::SameFile:
        case files::ContactsFileProblem::CannotWrite:
        case files::ContactsFileProblem::None:
            break;
    }
    // Left for SameFile and CannotWrite, so the box names the target and not the backup.
    if (!written) {
        m_host.ShowMessage(resources::kTextCreateFailCaption, true,
                           resources::LoadText(resources::kTextCreateFailLine),
                           Shown(target.path) + QStringLiteral(": ") + QString::fromLocal8Bit(why),
                           {}, resources::kTextOk, false);
        return;
    }
    m_host.ShowMessage(
        resources::kTextExportComplete, false,
        resources::FillText(resources::LoadText(resources::kTextExported),
                            {QString::number(exported.deviceCount),
                             QString::number(exported.simCount), Shown(target.path)}),
        resources::CsvExportNotes(exported.streamsLeftOut, exported.cellsCut)
            .join(QLatin1Char('\n')),
        {}, resources::kTextOk, false);
}

// Returns the path of the new backup, or an empty string after having shown a box that says why. A
// caller therefore has nothing more to report on failure.
QString RestorePage::ImportIntoDataFolder(const QString& source) {
    files::ContactsImport imported;
    QString target;
    bool written = false;
    std::string why;
    {
        const BusyCursor busy;
        // Made before the name is chosen and the import runs, as both work inside this folder. On
        // a first import it may not exist yet.
        QDir().mkpath(m_strDataFolder);
        // Picks a name that is still free in the data folder, asking the function passed in about
        // each candidate, so an earlier import is not replaced.
        target = ImportedBackupPath(m_strDataFolder, source,
                                    [](const QString& path) { return QFileInfo::exists(path); });
        imported = files::ImportContacts(FsPath(source), FsPath(target), false);
    }
    written = imported.problem == files::ContactsFileProblem::None;
    why = imported.why;
    switch (imported.problem) {
        case files::ContactsFileProblem::CannotRead:
            m_host.ShowMessage(resources::kTextInvalidFileCaption, true,
                               CannotReadLine(source, imported.why), {}, {}, resources::kTextOk,
                               false);
            return {};
        case files::ContactsFileProblem::Refused:
        case files::ContactsFileProblem::NotABackup:
            // Dereferences report.error, so the import must have set it for both Refused and
            // NotABackup.
            m_host.ShowMessage(resources::kTextInvalidFileCaption, true,
                               resources::ImportErrorText(*imported.report.error, Shown(source)),
                               {}, {}, resources::kTextOk, false);
            return {};
        case files::ContactsFileProblem::SameFile:
        case files::ContactsFileProblem::CannotWrite:
        case files::ContactsFileProblem::None:
            break;
    }
    // What is left here concerns the target. The user never chose that file, so the box names the
    // data folder and gives the reason on the next line.
    if (!written) {
        m_host.ShowMessage(resources::kTextInvalidFileCaption, true,
                           resources::LoadText(resources::kTextFolderNotWritable)
                               .replace(QStringLiteral("%s"), QDir::cleanPath(m_strDataFolder)),
                           QString::fromLocal8Bit(why), {}, resources::kTextOk, false);
        return {};
    }
    // Listed before the user is told: the box waits for an answer, and the
    // list must not.
    AddToCatalogue(target);
    // Saved at once, so the new entry is on disk before a box holds things up.
    SaveCatalogue();
    // The backup it made, under the name it was given ("Friends (2)" beside
    // an older one), and what did not fit; the file is kept all the same.
    const QString made = resources::LoadText(resources::kTextImportedInto)
                             .arg(QFileInfo(target).fileName(),
                                  resources::TextLocale().toString(static_cast<qulonglong>(
                                      imported.deviceCount + imported.simCount)),
                                  QFileInfo(source).fileName());
    // Notes are remarks on an import that succeeded. They change the box's caption and make it a
    // warning, but the backup stays listed and its path is returned.
    const QStringList notes = resources::ImportNotes(imported.report, Shown(source));
    if (notes.isEmpty()) {
        m_host.ShowMessage(resources::kTextRestorePageButton, false, made, {}, {},
                           resources::kTextOk, false);
    } else {
        // The first note gets a text of its own and the rest share the next: notes A, B and C give
        // "A", then "B" and "C" on two lines. With a single note mid(1) is empty, and so is the
        // last text.
        m_host.ShowMessage(resources::kTextInvalidFileCaption, true, made, notes.value(0),
                           notes.mid(1).join(QLatin1Char('\n')), resources::kTextOk, false);
    }
    return target;
}

}  // namespace kelvo::app
