#pragma once
// The contacts of a backup file as a read-only table: name, phone, e-mail,
// stored on (device or SIM card). The rows are handed over whole, once read.

#include <QAbstractTableModel>
#include <vector>

#include "ContactRows.h"

namespace kelvo::app {

class ContactsTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column : int { ColumnName = 0, ColumnPhone, ColumnEmail, ColumnWhere, ColumnCount };

    explicit ContactsTableModel(QObject* parent = nullptr);

    void SetRows(std::vector<ContactRow> rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<ContactRow> m_rows;
    QString m_strDevice;  // what the last column says
    QString m_strSim;
};

}  // namespace kelvo::app
