/*
 * Serves a vector of contact rows to Qt views as a flat table. SetRows replaces the whole vector,
 * and the views then fetch counts, cells and headings through the overrides. Cell texts are
 * converted from UTF-16 on each request, not stored as QString.
 */
#include "ContactsTableModel.h"

#include <kelvo/resources/Texts.h>

namespace kelvo::app {

namespace {

// The length is passed explicitly, so the text need not be scanned for a terminator.
QString Qt16(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The two place names are loaded once here, sparing data() a text lookup for each cell.
ContactsTableModel::ContactsTableModel(QObject* parent)
    : QAbstractTableModel(parent),
      m_strDevice(resources::LoadText(resources::kTextContactsWhereDevice)),
      m_strSim(resources::LoadText(resources::kTextContactsWhereSim)) {}

// The swap must stay between the two reset calls: they tell attached views to drop their old
// indexes and read everything again.
void ContactsTableModel::SetRows(std::vector<ContactRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A valid parent is a cell, and cells have no children in a table.
int ContactsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ContactsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ContactsTableModel::data(const QModelIndex& index, int role) const {
    // The tooltip repeats the cell's text, which helps where a column is too narrow to show it.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= m_rows.size()) return {};
    const ContactRow& contact = m_rows[row];
    switch (index.column()) {
        case ColumnName:
            return Qt16(contact.name);
        case ColumnPhone:
            return Qt16(contact.phone);
        case ColumnEmail:
            return Qt16(contact.email);
        case ColumnWhere:
            return contact.sim ? m_strSim : m_strDevice;
        default:
            return {};
    }
}

QVariant ContactsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColumnName:
            return resources::LoadText(resources::kTextContactsColumnName);
        case ColumnPhone:
            return resources::LoadText(resources::kTextContactsColumnPhone);
        case ColumnEmail:
            return resources::LoadText(resources::kTextContactsColumnEmail);
        case ColumnWhere:
            return resources::LoadText(resources::kTextContactsColumnWhere);
        default:
            return {};
    }
}

}  // namespace kelvo::app
