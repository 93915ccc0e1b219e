#pragma once
// CAddressBookDialog: the server, user and password of an address-book
// server, "Remember" (the password in the desktop's secret store), the
// certificates trusted for a server with a certificate of its own, and the
// list of the books they lead to, looked for off the window's thread. It
// ends accepted with a book chosen.
//
//   CAddressBookDialog dialog(CAddressBookDialog::Purpose::Send, server, &store, parent);
//   if (dialog.exec() == QDialog::Accepted) { dialog.Login(); dialog.ChosenBook(); ... }

#include <kelvo/carddav/address_book.h>

#include <QDialog>
#include <QFutureWatcher>
#include <memory>
#include <optional>
#include <vector>

#include "AddressBookServer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelvo::app {

class IPasswordStore;

class CAddressBookDialog : public QDialog {
    Q_OBJECT

public:
    enum class Purpose { Send, Add };

    // `store` may be null: nothing is remembered.
    CAddressBookDialog(Purpose purpose, std::shared_ptr<IAddressBookServer> server,
                       IPasswordStore* store, QWidget* parent = nullptr);
    ~CAddressBookDialog() override;

    // What the user gave last time, the password from the store when kept.
    void SetStart(const QString& url, const QString& user, const QString& caFile = {});

    ServerLogin Login() const;
    // The chosen book, once the dialog was accepted.
    const carddav::BookInfo* ChosenBook() const;

    QLineEdit* ServerField() const { return m_pServer; }
    QLineEdit* UserField() const { return m_pUser; }
    QLineEdit* PasswordField() const { return m_pPassword; }
    QCheckBox* RememberBox() const { return m_pRemember; }
    QLineEdit* CaFileField() const { return m_pCaFile; }
    QPushButton* ChooseCaButton() const { return m_pChooseCa; }
    QPushButton* FindButton() const { return m_pFind; }
    QListWidget* BookList() const { return m_pBooks; }
    QLabel* Status() const { return m_pStatus; }
    QPushButton* OkButton() const { return m_pOk; }

signals:
    // The search ended: the list holds the books, or the status says why none.
    void BooksFound();

public slots:
    void accept() override;

private:
    struct Found {
        std::optional<carddav::DavError> error;
        std::vector<carddav::BookInfo> books;
    };
    void OnFind();
    void OnChooseCa();
    void TakeBooks(const Found& found);
    void UpdateButtons();

    std::shared_ptr<IAddressBookServer> m_server;
    IPasswordStore* m_pStore = nullptr;
    QLineEdit* m_pServer = nullptr;
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QCheckBox* m_pRemember = nullptr;
    QLineEdit* m_pCaFile = nullptr;
    QPushButton* m_pChooseCa = nullptr;
    QPushButton* m_pFind = nullptr;
    QListWidget* m_pBooks = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pOk = nullptr;
    QFutureWatcher<Found> m_finder;
    std::vector<carddav::BookInfo> m_books;
    ServerLogin m_searched;  // the login the list was found with
};

}  // namespace kelvo::app
