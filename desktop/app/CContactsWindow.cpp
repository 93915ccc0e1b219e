/*
 * Shows the contacts of one backup file in a table that can be searched and sorted, and passes the
 * file's path on by signal for an export or a restore. The constructor builds the controls and
 * then starts a thread that reads the file; the rows come back to TakeRows through the window's
 * event queue, and there the model, the buttons and the count line are set. The table shows a
 * filter proxy over the model, so a search changes what is visible and leaves the model's rows as
 * they are.
 */
#include "CContactsWindow.h"

#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/resources/Texts.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>

#include "BackupCatalogue.h"
#include "ContactsTableModel.h"

namespace kelvo::app {

namespace {

// The file's contacts; none when it cannot be read or is not whole.
std::optional<std::vector<ContactRow>> ReadRows(const QString& path) {
    // Runs on the reading thread, so it must not touch the window or its widgets.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    const std::optional<contacts_export::ContactBook> book = contacts_export::ReadBackupBook(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())));
    if (!book) return std::nullopt;
    return ContactRowsOf(*book);
}

}  // namespace

CContactsWindow::CContactsWindow(QString path, QWidget* parent)
    : QDialog(parent), m_strPath(std::move(path)) {
    // The window is deleted once it closes, so it has to be created with new, and a pointer to it
    // must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(resources::LoadText(resources::kTextContactsTitle).arg(DisplayName(m_strPath)));
    resize(640, 420);

    m_pModel = new ContactsTableModel(this);
    m_pFilter = new QSortFilterProxyModel(this);
    m_pFilter->setSourceModel(m_pModel);
    m_pFilter->setFilterKeyColumn(-1);  // a line holding the text in any column
    m_pFilter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_pFilter->setSortCaseSensitivity(Qt::CaseInsensitive);

    auto* searchLabel = new QLabel(resources::LoadText(resources::kTextContactsSearch), this);
    m_pSearch = new QLineEdit(this);
    m_pSearch->setClearButtonEnabled(true);
    searchLabel->setBuddy(m_pSearch);
    m_pSearch->setAccessibleName(searchLabel->text());
    connect(m_pSearch, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The text is matched literally, so the "+" of a phone number is no pattern sign. A search
        // typed before the rows are there applies to them when they arrive, and ShowCount does
        // nothing until then.
        m_pFilter->setFilterFixedString(text);
        ShowCount();
    });

    m_pTable = new QTableView(this);
    m_pTable->setModel(m_pFilter);
    m_pTable->setSortingEnabled(true);
    // The proxy keeps this order, so rows that TakeRows sets later come out sorted by name.
    m_pTable->sortByColumn(ContactsTableModel::ColumnName, Qt::AscendingOrder);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setWordWrap(false);
    m_pTable->verticalHeader()->hide();
    QHeaderView* header = m_pTable->horizontalHeader();
    // The name takes what the other columns leave; each of them is as wide
    // as its title at least, in every language, and the number and address
    // as a whole international number and a usual address, which a user
    // checks before a restore and cannot read with their ends cut off.
    header->setSectionResizeMode(ContactsTableModel::ColumnName, QHeaderView::Stretch);
    const QFontMetrics metrics = m_pTable->fontMetrics();
    const auto widthFor = [&](const char* sample) {
        return metrics.horizontalAdvance(QLatin1String(sample)) + 2 * metrics.averageCharWidth();
    };
    for (int column = ContactsTableModel::ColumnPhone; column < ContactsTableModel::ColumnCount;
         ++column) {
        const int wanted =
            column == ContactsTableModel::ColumnPhone   ? widthFor("+000 000 000 000 000")
            : column == ContactsTableModel::ColumnEmail ? widthFor("firstname.last@example.com")
                                                        : 110;
        // The wider of the two wins: a column that wants 110 but whose title needs 140 gets 140.
        header->resizeSection(column, std::max(wanted, header->sectionSizeHint(column)));
    }
    // One line a row, of one height: a hundred thousand rows are not measured.
    QHeaderView* rows = m_pTable->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(m_pTable->fontMetrics().height() + 6);
    m_pTable->setAccessibleName(windowTitle());

    m_pStatus = new QLabel(this);
    m_pStatus->setText(
        resources::LoadText(resources::kTextContactsReading).arg(QFileInfo(m_strPath).fileName()));

    auto* buttons = new QDialogButtonBox(this);
    // Buttons with the action role do not end the dialog: Export leaves the window open, and
    // Restore closes it in its own handler.
    m_pExport = buttons->addButton(resources::LoadText(resources::kTextExportMenu),
                                   QDialogButtonBox::ActionRole);
    m_pRestore = buttons->addButton(resources::LoadText(resources::kTextRestoreButton),
                                    QDialogButtonBox::ActionRole);
    QPushButton* closeButton = buttons->addButton(QDialogButtonBox::Close);
    closeButton->setText(resources::LoadText(resources::kTextCloseButton));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    for (QPushButton* button : {m_pExport, m_pRestore, closeButton}) button->setAutoDefault(false);
    // Both stay disabled until TakeRows knows that the file could be read as a backup.
    m_pExport->setEnabled(false);
    m_pRestore->setEnabled(false);
    connect(m_pExport, &QPushButton::clicked, this, [this] { emit ExportAsked(m_strPath); });
    connect(m_pRestore, &QPushButton::clicked, this, [this] {
        // Emitted before close(), which sets off the window's deletion and with it the end of
        // m_strPath.
        emit RestoreAsked(m_strPath);
        close();
    });

    auto* search = new QHBoxLayout;
    search->addWidget(searchLabel);
    search->addWidget(m_pSearch, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(m_pTable, 1);
    layout->addWidget(m_pStatus);
    layout->addWidget(buttons);
    m_pSearch->setFocus();

    // Even a quick answer is queued until the event loop runs, so TakeRows finds the widgets made.
    StartReading();
}

CContactsWindow::~CContactsWindow() {
    // Destroying a std::thread that is still joinable ends the program. Closing the window during
    // a long read therefore waits here until the read is done.
    if (m_reader.joinable()) m_reader.join();
}

void CContactsWindow::StartReading() {
    CContactsWindow* window = this;
    // The thread works on its own copy of the path and uses the window only as the receiver of the
    // posted call.
    m_reader = std::thread([window, path = m_strPath] {
        std::optional<std::vector<ContactRow>> rows = ReadRows(path);
        // Handed to the window's thread. The window waits for this thread
        // before it goes, and a window gone drops what was posted to it.
        QMetaObject::invokeMethod(
            window,
            [window, rows = std::move(rows)]() mutable { window->TakeRows(std::move(rows)); },
            Qt::QueuedConnection);
    });
}

void CContactsWindow::TakeRows(std::optional<std::vector<ContactRow>> rows) {
    // No value means an unreadable file, while an empty list is a valid backup without contacts:
    // the buttons are enabled and both counts are 0.
    m_bInvalid = !rows;
    m_pModel->SetRows(rows ? std::move(*rows) : std::vector<ContactRow>{});
    // Has to be set before ShowCount, which returns at once without it.
    m_bRead = true;
    m_pExport->setEnabled(!m_bInvalid);
    m_pRestore->setEnabled(!m_bInvalid);
    ShowCount();
    emit Read();
}

void CContactsWindow::ShowCount() {
    if (!m_bRead) return;
    if (m_bInvalid) {
        m_pStatus->setText(resources::LoadText(resources::kTextInvalidFileLine));
        return;
    }
    const QLocale locale = resources::TextLocale();
    // The proxy counts the rows that pass the search and the model those of the whole file, for
    // example 3 and 120.
    m_pStatus->setText(
        resources::LoadText(resources::kTextContactsShown)
            .arg(locale.toString(m_pFilter->rowCount()), locale.toString(m_pModel->rowCount())));
}

}  // namespace kelvo::app
