#pragma once

// The texts of exporting contacts to vCard and CSV and importing them into
// backup files, with their fields filled, for the window and kelvo alike.

#include <kelvo/contacts_export/contact_book.h>

#include <QString>
#include <QStringList>
#include <cstddef>

namespace kelvo::resources {

// `text` with its %d and %s fields filled in order from `values`.
QString FillText(QString text, const QStringList& values);

// Why `file` was not imported: "FILE cannot be read: line 5: ...".
QString ImportErrorText(const contacts_export::ImportError& error, const QString& file);

// What an import left behind; empty when it cut nothing / left nothing out.
QString TextsCutText(std::size_t count);
QString LeftOutText(const contacts_export::ImportReport& report);

}  // namespace kelvo::resources
