// The restore list's own actions: what the chosen backup holds, under the
// list; its contacts window; the context menu (right button, Menu key,
// Shift+F10) with Show Contacts..., Export..., Remove from List and Open
// Containing Folder; Enter and double-click show the contacts, Delete takes
// the line off the list (the file stays on disk).

#include <kelvo/resources/Texts.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QUrl>

#include "BackupSummary.h"
#include "CContactsWindow.h"
#include "PageHost.h"
#include "RestorePage.h"

namespace kelvo::app {

namespace {

QAction* MakeAction(resources::TextId text, QWidget* owner) {
    auto* action = new QAction(resources::LoadText(text), owner);
    action->setEnabled(false);
    owner->addAction(action);
    return action;
}

}  // namespace

void RestorePage::SetUpListActions() {
    if (m_pShowContacts != nullptr)
        connect(m_pShowContacts, &QPushButton::clicked, this, &RestorePage::OnShowContacts);
    if (m_pRestoreList == nullptr) {
        return;
    }
    // Show Contacts... first: it is what Enter and a double-click do.
    m_pShowAction = MakeAction(resources::kTextShowContacts, m_pRestoreList);
    m_pRestoreList->removeAction(m_pExportAction);
    m_pRestoreList->addAction(m_pExportAction);
    m_pRemoveAction = MakeAction(resources::kTextRemoveFromList, m_pRestoreList);
    m_pFolderAction = MakeAction(resources::kTextOpenContainingFolder, m_pRestoreList);
    connect(m_pShowAction, &QAction::triggered, this, &RestorePage::OnShowContacts);
    connect(m_pRemoveAction, &QAction::triggered, this, &RestorePage::OnRemoveFromList);
    connect(m_pFolderAction, &QAction::triggered, this, &RestorePage::OnOpenFolder);
    // The selection model is not blocked while the page refills the list.
    connect(m_pRestoreList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const bool chosen = !m_pRestoreList->selectedItems().isEmpty();
        for (QAction* action : {m_pShowAction, m_pRemoveAction, m_pFolderAction})
            action->setEnabled(chosen);
        ShowDetails();
    });

    m_pRestoreList->setContextMenuPolicy(Qt::CustomContextMenu);
    // The right button holds while its menu is asked for; the Menu key
    // asks with none.
    connect(m_pRestoreList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ShowContextMenu(at, !(QGuiApplication::mouseButtons() & Qt::RightButton));
    });
    auto* shiftF10 = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), m_pRestoreList);
    shiftF10->setContext(Qt::WidgetShortcut);
    connect(shiftF10, &QShortcut::activated, this, [this] { ShowContextMenu({}, true); });
    auto* remove = new QShortcut(QKeySequence::Delete, m_pRestoreList);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, &RestorePage::OnRemoveFromList);
    connect(m_pRestoreList, &QListWidget::itemActivated, this, &RestorePage::OnShowContacts);
}

void RestorePage::ShowContextMenu(const QPoint& at, bool atChosenLine) {
    // A click on a line opens the menu where it was; the keyboard opens it
    // at the chosen line.
    QPoint where = at;
    if (atChosenLine || m_pRestoreList->itemAt(at) == nullptr) {
        QListWidgetItem* chosen = m_pRestoreList->currentItem();
        const QRect line = chosen != nullptr ? m_pRestoreList->visualItemRect(chosen) : QRect();
        where = line.isValid() ? line.bottomLeft() + QPoint(line.height() / 2, 0) : QPoint(0, 0);
    }
    QMenu menu(m_pRestoreList);
    menu.addActions(m_pRestoreList->actions());
    menu.setActiveAction(m_pShowAction);
    menu.exec(m_pRestoreList->viewport()->mapToGlobal(where));
}

QString RestorePage::ChosenPath() const {
    const int row = SelectedRow();
    return row >= 0 && static_cast<std::size_t>(row) < m_catalogue.size()
               ? m_catalogue[static_cast<std::size_t>(row)].path
               : QString();
}

bool RestorePage::ChoosePath(const QString& path) {
    for (std::size_t k = 0; k < m_catalogue.size(); ++k) {
        if (SamePcPath(m_catalogue[k].path, path) && m_pRestoreList != nullptr) {
            m_pRestoreList->setCurrentRow(static_cast<int>(k));
            return true;
        }
    }
    return false;
}

void RestorePage::ShowDetails() {
    const QString path = ChosenPath();
    if (m_pShowContacts != nullptr) m_pShowContacts->setEnabled(!path.isEmpty());
    if (m_pDetails == nullptr) return;
    m_pDetails->setText(
        path.isEmpty() ? QString() : SummaryText(ReadBackupSummary(path), resources::TextLocale()));
}

void RestorePage::OnShowContacts() {
    const QString path = ChosenPath();
    if (path.isEmpty()) return;
    auto* window = new CContactsWindow(path, &m_host.Window());
    connect(window, &CContactsWindow::ExportAsked, this, [this](const QString& shown) {
        if (ChoosePath(shown)) OnExportContacts();
    });
    connect(window, &CContactsWindow::RestoreAsked, this, [this](const QString& shown) {
        if (ChoosePath(shown)) OnRestore();
    });
    m_pContacts = window;
    window->show();
}

void RestorePage::OnRemoveFromList() {
    const int row = SelectedRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_catalogue.size()) return;
    // Off the list for good: no record of the file brings it back.
    kelvo::profile::RecordRemoval(m_host.Profile(),
                                  m_catalogue[static_cast<std::size_t>(row)].path);
    m_catalogue.erase(m_catalogue.begin() + row);
    SaveCatalogue();
    const kelvo::app::RestoreList list = RestoreListOf(m_catalogue);
    // The line after it is chosen next, or the one before at the end.
    const int next = std::min(row, static_cast<int>(m_catalogue.size()) - 1);
    ShowRestoreLines(m_pRestoreList, list.lines, m_catalogue, next);
    OnSelectionChanged();
}

void RestorePage::TakeCatalogueChanges() {
    if (m_pRestoreList == nullptr) return;
    const kelvo::app::Catalogue onDisk = kelvo::app::LoadCatalogue(m_host.Profile());
    const QString chosen = ChosenPath();
    bool changed = false;
    for (const CatalogueEntry& entry : onDisk)
        changed = kelvo::app::AddToCatalogue(m_catalogue, entry.path).refilled || changed;
    if (!changed) return;
    int row = -1;
    for (std::size_t k = 0; k < m_catalogue.size(); ++k)
        if (SamePcPath(m_catalogue[k].path, chosen)) row = static_cast<int>(k);
    ShowRestoreLines(m_pRestoreList, RestoreListOf(m_catalogue).lines, m_catalogue, row);
    OnSelectionChanged();
}

void RestorePage::OnOpenFolder() {
    const QString path = ChosenPath();
    if (path.isEmpty()) return;
    // The desktop's file manager, as the user has set it up.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace kelvo::app
