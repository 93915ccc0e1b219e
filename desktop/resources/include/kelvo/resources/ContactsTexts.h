#pragma once

// The texts of exporting contacts to vCard and CSV and importing them into
// backup files, with their fields filled, for the window and kelvo alike.

#include <kelvo/contacts_export/contact_book.h>

#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>

namespace kelvo::resources {

// `text` with its %d and %s fields filled in order from `values`.
QString FillText(QString text, const QStringList& values);

// Why `file` was not imported: "FILE cannot be read: line 5: ...".
QString ImportErrorText(const contacts_export::ImportError& error, const QString& file);

// What an import left behind; empty when it cut nothing / left nothing out.
QString TextsCutText(std::size_t count);
QString LeftOutText(const contacts_export::ImportReport& report);

// `count` texts cut to what a backup file holds, and whose: `contacts` as
// "Lovelace, Ada (1), Gym (1)" (may be empty); empty when none was cut.
QString CutTextsText(std::size_t count, const std::string& contacts);

// `count` texts cut to what a backup file holds, and whose: `contacts` as
// "Lovelace, Ada (1), Gym (1)" (may be empty); empty when none was cut.
QString CutTextsText(std::size_t count, const std::string& contacts);

// Everything an import of `file` has to say beside its count, in order: the
// character set it read the file in, the texts it cut and whose, what had
// no place. Empty when all went in as it was.
QStringList ImportNotes(const contacts_export::ImportReport& report, const QString& file);

// What a CSV export left out: pictures and sounds, texts cut to a cell.
QStringList CsvExportNotes(std::size_t streamsLeftOut, std::size_t cellsCut);

}  // namespace kelvo::resources
