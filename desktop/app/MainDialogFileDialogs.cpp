#include "MainDialogFileDialogs.h"

#include <QFileDialog>
#include <QScopeGuard>
#include <QTimer>
#include <utility>

namespace kelvo::app {

namespace {

FileDialogAnswerer& Answerer() {
    static FileDialogAnswerer answerer;
    return answerer;
}

void Configure(QFileDialog& dialog, const FileDialogRequest& request) {
    const bool save =
        request.kind != FileDialogKind::OpenBackups && request.kind != FileDialogKind::OpenFile;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save                                       ? QFileDialog::AnyFile
                       : request.kind == FileDialogKind::OpenFile ? QFileDialog::ExistingFile
                                                                  : QFileDialog::ExistingFiles);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The save dialog asks itself before an existing file is chosen.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
    dialog.setDirectory(request.initialFolder);
    if (!request.initialName.isEmpty()) {
        dialog.selectFile(request.initialName);
    }
}

}  // namespace

ScopedFileDialogAnswerer::ScopedFileDialogAnswerer(FileDialogAnswerer answerer)
    : m_previous(std::exchange(Answerer(), std::move(answerer))) {}

ScopedFileDialogAnswerer::~ScopedFileDialogAnswerer() { Answerer() = std::move(m_previous); }

FileDialogResult RunFileDialog(QWidget* parent, const FileDialogRequest& request,
                               QString* chosenFilter) {
    QFileDialog dialog(parent);
    Configure(dialog, request);
    // Read once the modal run is over, whichever way it ended.
    const auto keepFilter = qScopeGuard([&] {
        if (chosenFilter != nullptr) *chosenFilter = dialog.selectedNameFilter();
    });

    const FileDialogAnswerer answerer = Answerer();
    if (!answerer) {
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return dialog.selectedFiles();
    }

    FileDialogResult answer;
    // Runs inside the modal loop below, once the dialog is shown.
    QTimer::singleShot(0, &dialog, [&] {
        answer = answerer(request, dialog);
        if (answer) {
            // QFileDialog's own done() would check the answer as a typed name.
            static_cast<QDialog&>(dialog).done(QDialog::Accepted);
        } else {
            dialog.reject();
        }
    });
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return answer;
}

}  // namespace kelvo::app
