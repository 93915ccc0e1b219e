#pragma once
// The file dialogs of the main window's pages: the save dialog behind the
// backup page's "Change..." and the open dialog behind the restore page's
// "Add...", the save dialog of its list's "Export...". A test answers them through the seam below,
// while the real dialog is still built and shown modally.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace kelvo::app {

enum class FileDialogKind {
    SaveBackup,    // one file, may not exist yet; the dialog asks before an existing one
    OpenBackups,   // several existing files
    OpenFile,      // one existing file
    SaveContacts,  // one file of one of several types; asks before an existing one
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::SaveBackup;
    QString initialFolder;
    QString initialName;    // empty: none
    QString filter;         // shown as and matching this pattern; several types by ";;"
    QString defaultSuffix;  // appended to a name typed without one; empty: none
};

// The files chosen (full paths, in the dialog's order), or nullopt when
// the user cancelled.
using FileDialogResult = std::optional<QStringList>;

// Called once the dialog's modal run has started, with the live dialog.
using FileDialogAnswerer = std::function<FileDialogResult(const FileDialogRequest&, QFileDialog&)>;

// Installs an answerer for the lifetime of the object and puts the previous
// one back afterwards. Window thread only.
class ScopedFileDialogAnswerer {
public:
    explicit ScopedFileDialogAnswerer(FileDialogAnswerer answerer);
    ~ScopedFileDialogAnswerer();
    ScopedFileDialogAnswerer(const ScopedFileDialogAnswerer&) = delete;
    ScopedFileDialogAnswerer& operator=(const ScopedFileDialogAnswerer&) = delete;

private:
    FileDialogAnswerer m_previous;
};

// Shows the dialog modally over parent. `chosenFilter`, when given, gets
// the file type the user left selected.
FileDialogResult RunFileDialog(QWidget* parent, const FileDialogRequest& request,
                               QString* chosenFilter = nullptr);

}  // namespace kelvo::app
