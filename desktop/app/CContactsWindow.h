#pragma once
// CContactsWindow: the contacts of one backup file, read-only, before the
// user acts on it: a table (name, phone, e-mail, stored on) sorted by a
// click on a column, a search field that keeps the lines holding its text,
// and Export... and Restore, which act on the file shown. The file is read
// on a thread of its own, so a large one leaves the window responsive.
//
//   auto* window = new CContactsWindow(path, parent);  // deletes itself on close
//   connect(window, &CContactsWindow::RestoreAsked, ...);
//   window->show();

#include <QDialog>
#include <QString>
#include <optional>
#include <thread>
#include <vector>

#include "ContactRows.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace kelvo::app {

class ContactsTableModel;

class CContactsWindow : public QDialog {
    Q_OBJECT

public:
    explicit CContactsWindow(QString path, QWidget* parent = nullptr);
    ~CContactsWindow() override;
    CContactsWindow(const CContactsWindow&) = delete;
    CContactsWindow& operator=(const CContactsWindow&) = delete;

    const QString& Path() const { return m_strPath; }
    bool IsRead() const { return m_bRead; }
    QTableView* Table() const { return m_pTable; }
    QLineEdit* SearchField() const { return m_pSearch; }
    QLabel* Status() const { return m_pStatus; }
    QPushButton* ExportButton() const { return m_pExport; }
    QPushButton* RestoreButton() const { return m_pRestore; }

signals:
    void ExportAsked(const QString& path);
    void RestoreAsked(const QString& path);
    // Every contact of the file is in the table (none when it could not be
    // read).
    void Read();

private:
    void StartReading();
    void TakeRows(std::optional<std::vector<ContactRow>> rows);
    void ShowCount();

    QString m_strPath;
    ContactsTableModel* m_pModel = nullptr;
    QSortFilterProxyModel* m_pFilter = nullptr;
    QTableView* m_pTable = nullptr;
    QLineEdit* m_pSearch = nullptr;
    QLabel* m_pStatus = nullptr;
    QPushButton* m_pExport = nullptr;
    QPushButton* m_pRestore = nullptr;
    bool m_bRead = false;
    bool m_bInvalid = false;
    std::thread m_reader;  // joined before the window goes
};

}  // namespace kelvo::app
