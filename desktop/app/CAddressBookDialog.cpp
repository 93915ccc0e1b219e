/*
 * Asks for an address-book server's login, searches it for books on a worker thread and lets the
 * user accept one of them. OnFind keeps the login in m_searched and starts the search; the
 * watcher's finished signal hands the result to TakeBooks on the dialog's thread, which fills the
 * list in the order of m_books, so that a row number is an index into both. UpdateButtons compares
 * the fields with m_searched, and accept relies on the state it leaves in the OK button.
 */
#include "CAddressBookDialog.h"

#include <kelvo/outcome/dav_text.h>
#include <kelvo/resources/ContactsTexts.h>
#include <kelvo/resources/Texts.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "MainDialogFileDialogs.h"
#include "PasswordStore.h"

namespace kelvo::app {

namespace {

QLineEdit* Field(QFormLayout* form, resources::TextId label, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    const QString text = resources::LoadText(label);
    form->addRow(text, field);
    // remove() changes the string it is called on, so it works on a copy; a label "Server:" is
    // read out as "Server".
    field->setAccessibleName(QString(text).remove(QLatin1Char(':')).trimmed());
    return field;
}

}  // namespace

CAddressBookDialog::CAddressBookDialog(Purpose purpose, std::shared_ptr<IAddressBookServer> server,
                                       IPasswordStore* store, QWidget* parent)
    : QDialog(parent), m_server(std::move(server)), m_pStore(store) {
    setWindowTitle(resources::LoadText(resources::kTextAddressBookTitle));
    auto* form = new QFormLayout;
    m_pServer = Field(form, resources::kTextAddressBookServer, this);
    m_pServer->setPlaceholderText(QStringLiteral("https://"));
    m_pUser = Field(form, resources::kTextAddressBookUser, this);
    m_pPassword = Field(form, resources::kTextAddressBookPassword, this);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pRemember = new QCheckBox(resources::LoadText(resources::kTextAddressBookRemember), this);
    m_pRemember->setAccessibleName(m_pRemember->text());
    m_pRemember->setEnabled(m_pStore != nullptr);
    form->addRow(QString(), m_pRemember);
    // A server with a certificate of its own (a home server's) is reached
    // by trusting the certificate that signs it, as with kelvo's --ca.
    m_pCaFile = new QLineEdit(this);
    m_pCaFile->setPlaceholderText(resources::LoadText(resources::kTextAddressBookSystemCas));
    m_pChooseCa = new QPushButton(resources::LoadText(resources::kTextAddressBookChooseCa), this);
    m_pChooseCa->setAccessibleName(m_pChooseCa->text());
    // A push button in a dialog is auto-default unless told otherwise, and Enter in a field could
    // then open the file chooser.
    m_pChooseCa->setAutoDefault(false);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(m_pCaFile, 1);
    caRow->addWidget(m_pChooseCa);
    const QString caLabel = resources::LoadText(resources::kTextAddressBookCaFile);
    form->addRow(caLabel, caRow);
    m_pCaFile->setAccessibleName(QString(caLabel).remove(QLatin1Char(':')).trimmed());
    // A form row ties its label to a field that is a widget, but this field is a layout, so the
    // label's buddy is set by hand.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(caRow))) label->setBuddy(m_pCaFile);

    m_pFind = new QPushButton(resources::LoadText(resources::kTextAddressBookFind), this);
    m_pFind->setAccessibleName(m_pFind->text());
    m_pFind->setAutoDefault(false);
    auto* listLabel = new QLabel(resources::LoadText(resources::kTextAddressBookList), this);
    m_pBooks = new QListWidget(this);
    listLabel->setBuddy(m_pBooks);
    m_pBooks->setAccessibleName(QString(listLabel->text()).remove(QLatin1Char(':')).trimmed());
    m_pStatus = new QLabel(this);
    m_pStatus->setWordWrap(true);
    m_pStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    m_pOk = buttons->addButton(
        resources::LoadText(purpose == Purpose::Send ? resources::kTextAddressBookSend
                                                     : resources::kTextAddressBookAdd),
        QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(resources::LoadText(resources::kTextCancel));
    for (QPushButton* button : {m_pOk, cancel}) button->setAccessibleName(button->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddressBookDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_pFind, 0, Qt::AlignRight);
    // In a form row of its own, so that the label is as tall as its script
    // needs beside the list.
    auto* listRow = new QFormLayout;
    listRow->addRow(listLabel, m_pBooks);
    layout->addLayout(listRow, 1);
    layout->addWidget(m_pStatus);
    layout->addWidget(buttons);
    resize(460, 400);

    connect(m_pFind, &QPushButton::clicked, this, &CAddressBookDialog::OnFind);
    connect(m_pBooks, &QListWidget::currentRowChanged, this, &CAddressBookDialog::UpdateButtons);
    connect(m_pBooks, &QListWidget::itemActivated, this, &CAddressBookDialog::accept);
    for (QLineEdit* field : {m_pServer, m_pUser, m_pPassword, m_pCaFile})
        connect(field, &QLineEdit::textChanged, this, &CAddressBookDialog::UpdateButtons);
    connect(m_pChooseCa, &QPushButton::clicked, this, &CAddressBookDialog::OnChooseCa);
    // The watcher belongs to the dialog's thread, so TakeBooks runs there and not on the worker,
    // and may touch the widgets.
    connect(&m_finder, &QFutureWatcher<Found>::finished, this,
            [this] { TakeBooks(m_finder.result()); });
    UpdateButtons();
}

// A search still running goes on alone: it holds its own copies, and its
// watcher is gone with the dialog.
CAddressBookDialog::~CAddressBookDialog() { m_finder.disconnect(); }

void CAddressBookDialog::SetStart(const QString& url, const QString& user, const QString& caFile) {
    m_pServer->setText(url);
    m_pUser->setText(user);
    m_pCaFile->setText(caFile);
    // The stored password is found by server and user together, so with either one empty there is
    // nothing to look up.
    if (m_pStore == nullptr || url.isEmpty() || user.isEmpty()) return;
    m_pStore->Read(PasswordKey(url, user), this, [this](const QString& password) {
        // The answer may come after the user began to type; a password already in the field is
        // kept then. An empty answer counts as nothing stored and leaves the box as it is.
        if (password.isEmpty() || !m_pPassword->text().isEmpty()) return;
        m_pPassword->setText(password);
        m_pRemember->setChecked(true);
    });
}

// The password is not trimmed, since spaces may belong to it. The other fields are, so a space
// typed after the URL still gives the same login. The certificate path is in the file system's
// encoding, and OnFind decodes it again to open the file.
ServerLogin CAddressBookDialog::Login() const {
    return {m_pServer->text().trimmed().toStdString(), m_pUser->text().trimmed().toStdString(),
            m_pPassword->text().toStdString(),
            QFile::encodeName(m_pCaFile->text().trimmed()).toStdString()};
}

void CAddressBookDialog::OnChooseCa() {
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenFile;
    const QString now = m_pCaFile->text().trimmed();
    // Starts beside the certificate given now, for /home/me/ca/root.pem in /home/me/ca, or else in
    // the home folder.
    request.initialFolder = now.isEmpty() ? QDir::homePath() : QFileInfo(now).absolutePath();
    request.filter = resources::LoadText(resources::kTextCertificateFilter);
    if (const FileDialogResult chosen = RunFileDialog(this, request); chosen && !chosen->isEmpty())
        m_pCaFile->setText(chosen->front());
}

// The pointer goes into m_books and holds only until the next search clears or replaces that list.
// The row is -1 with nothing chosen, and it is checked against m_books too, because the two lists
// are emptied and filled one after the other.
const carddav::BookInfo* CAddressBookDialog::ChosenBook() const {
    const int row = m_pBooks->currentRow();
    return row >= 0 && static_cast<std::size_t>(row) < m_books.size()
               ? &m_books[static_cast<std::size_t>(row)]
               : nullptr;
}

void CAddressBookDialog::OnFind() {
    // m_searched must stay the login of the search that is running, as TakeBooks and UpdateButtons
    // take the result to be that login's.
    if (m_finder.isRunning()) return;
    m_searched = Login();
    m_books.clear();
    m_pBooks->clear();
    // A certificate file that cannot be read is named, as kelvo names it,
    // rather than said of the server.
    if (!m_searched.caFile.empty()) {
        QFile ca(QFile::decodeName(m_searched.caFile.c_str()));
        if (!ca.open(QIODevice::ReadOnly)) {
            m_pStatus->setText(
                resources::FillText(resources::LoadText(resources::kTextCannotRead),
                                    {QDir::toNativeSeparators(ca.fileName()), ca.errorString()}));
            UpdateButtons();
            // No server was asked, but the signal goes out here too, so a listener waiting for the
            // end of the search is not left waiting.
            emit BooksFound();
            return;
        }
    }
    m_pStatus->setText(resources::LoadText(resources::kTextAddressBookFinding)
                           .arg(QString::fromStdString(m_searched.url)));
    // The copied shared pointer keeps the server object alive even when the dialog goes first.
    // Nothing of the dialog itself may be used in here.
    m_finder.setFuture(QtConcurrent::run([server = m_server, login = m_searched] {
        Found found;
        found.error = server->FindBooks(login, found.books);
        return found;
    }));
    // Comes after setFuture, so that isRunning() sees the new search and both buttons are disabled
    // while it lasts.
    UpdateButtons();
}

void CAddressBookDialog::TakeBooks(const Found& found) {
    m_books = found.books;
    for (const carddav::BookInfo& book : m_books) {
        const QString url = QString::fromStdString(book.url.Text());
        // A book without a display name is listed by its URL. The tooltip has the URL in either
        // case, which tells two books of the same name apart.
        auto* item = new QListWidgetItem(
            book.displayName.empty() ? url : QString::fromStdString(book.displayName), m_pBooks);
        item->setToolTip(url);
    }
    // An error goes before the "no books" line, which would otherwise be shown for a failed search
    // as well. That line takes the URL from m_searched, since the field may have been edited
    // meanwhile.
    if (found.error)
        m_pStatus->setText(outcome::DavErrorLine(*found.error, outcome::DavReader::Window));
    else if (m_books.empty())
        m_pStatus->setText(resources::LoadText(resources::kTextNoAddressBooks)
                               .arg(QString::fromStdString(m_searched.url)));
    else
        m_pStatus->clear();
    if (!m_books.empty()) m_pBooks->setCurrentRow(0);
    // Needed besides the row signal: with no books no row becomes current, and Find would stay
    // disabled until a field changed.
    UpdateButtons();
    emit BooksFound();
}

void CAddressBookDialog::UpdateButtons() {
    const bool searching = m_finder.isRunning();
    m_pFind->setEnabled(!searching && !m_pServer->text().trimmed().isEmpty());
    // A book of another login than the one given now is not offered.
    const ServerLogin now = Login();
    // Compares values, not edits: a changed password disables OK, and typing the old one back
    // enables it again without a new search.
    const bool same = now.url == m_searched.url && now.user == m_searched.user &&
                      now.password == m_searched.password && now.caFile == m_searched.caFile;
    m_pOk->setEnabled(!searching && same && ChosenBook() != nullptr);
}

// Reached from the OK button and from an activated row alike. An enabled OK button stands for a
// chosen book that was found with the login now in the fields, so UpdateButtons has to run after
// whatever changes either.
void CAddressBookDialog::accept() {
    if (!m_pOk->isEnabled()) {
        if (m_pFind->isEnabled()) OnFind();  // Enter in the fields looks first
        return;
    }
    // An unticked box removes a password stored earlier instead of just not writing one.
    // m_searched equals the fields here, as OK is enabled only then.
    if (m_pStore != nullptr && !m_searched.user.empty()) {
        const QString key = PasswordKey(QString::fromStdString(m_searched.url),
                                        QString::fromStdString(m_searched.user));
        if (m_pRemember->isChecked())
            m_pStore->Write(key, QString::fromStdString(m_searched.password));
        else
            m_pStore->Forget(key);
    }
    QDialog::accept();
}

}  // namespace kelvo::app
