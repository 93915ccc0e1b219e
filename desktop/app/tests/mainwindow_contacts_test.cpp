// The restore page's contacts files through the real window: "Add..."
// turns vCards into backup files in the data folder that the list then
// holds, and the list's "Export..." writes a backup file's contacts as
// vCards or CSV; refusals say why and write nothing.

#include <kelvo/base/dialog_result.h>
#include <kelvo/contacts_export/csv.h>
#include <kelvo/contacts_export/import.h>
#include <kelvo/contacts_export/vcard.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "CMainDialog.h"
#include "MainDialogFileDialogs.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using testing::ReadAll;
using testing::WriteAll;

namespace ce = contacts_export;
using testing::ShownMainWindow;

// Two device contacts and one SIM entry, as another program writes them.
const char kFriends[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lindqvist;Åsa;;;\r\nFN:Åsa Lindqvist\r\n"
    "TEL;TYPE=CELL:+46 70 123 45 67\r\nEMAIL;TYPE=INTERNET:asa@example.org\r\n"
    "BDAY:1980-02-29\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Kenji\r\nTEL;TYPE=work,voice:+81 3 1234 5678\r\n"
    "NOTE:first line\\nsecond line\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Voicemail\r\nTEL:+4670\r\n"
    "X-KELVO-SIM;X-ADDRESS-TYPE=1;X-NUMBERING-PLAN=1:1\r\nEND:VCARD\r\n";

// The backup file the library makes of the same vCards.
QByteArray ExpectedBackup(const QByteArray& cards, const char* name) {
    // The view carries its length, so the cards need no closing null and may hold one. It only
    // borrows the bytes, and cards outlives the call.
    const ce::ImportReport report = ce::ReadContacts(
        std::string_view(cards.constData(), static_cast<std::size_t>(cards.size())), name, false);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    EXPECT_TRUE(report.ok());
    const std::vector<std::uint8_t> bytes = ce::WriteBackupBook(report.book);
    // QByteArray copies the bytes here, so the result stays valid after the vector is gone.
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

// Gives file contents the type that the library's writers return, so the two can be compared
// directly.
std::string Text(const QByteArray& bytes) { return bytes.toStdString(); }

// What Add... says of a clean import: the backup it made and its count.
void ExpectMadeBox(const std::vector<ShownMessageBox>& boxes, const char* made, int count,
                   const char* source) {
    // A failed assertion leaves only this helper, not the test that called it, but it does keep
    // boxes[0] from being read when there is none.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].picture, MessageBoxPicture::Information);
    // All three values go into one arg() call, so a percent sign and digit in a file name would
    // not be taken for a place to fill. For the first import they are "Friends.cvs", 3 and
    // "Friends.vcf".
    EXPECT_EQ(boxes[0].lines[0],
              resources::LoadText(resources::kTextImportedInto)
                  .arg(QLatin1String(made), QString::number(count), QLatin1String(source)));
    EXPECT_FALSE(boxes[0].cancelShown);
}

// Holds one window for the whole test. It is made in SetUp and not as a plain member because the
// stored catalogue has to be cleared first. Add() and Export() each answer the file dialog,
// perform the user's action and hand back the boxes it raised, so the tests read as a sequence of
// such steps.
class ContactsFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty catalogue and data folder before the window reads them.
        testing::ClearCatalogueProfile();
        // The data folder's path comes from the window, so the window is made first and the files
        // of earlier tests are removed after that, before the test adds its own.
        m_shown = std::make_unique<ShownMainWindow>();
        QDir().mkpath(Window()->AppFolder());
        for (const QFileInfo& file : QDir(Window()->AppFolder()).entryInfoList(QDir::Files))
            QFile::remove(file.filePath());
        // The list and the Add button belong to the restore page, so the tests start from there.
        Window().Click(MainId::RestorePageButton);
    }
    void TearDown() override { m_shown.reset(); }

    ShownMainWindow& Window() { return *m_shown; }
    // Only builds a path and creates nothing, so it also serves for export targets and for a file
    // that is meant to be missing.
    QString Source(const char* name) const {
        return m_sources.path() + QLatin1Char('/') + QLatin1String(name);
    }
    QStringList DataFolderFiles() { return QDir(Window()->AppFolder()).entryList(QDir::Files); }

    // "Add..." answered with these files; the boxes it showed.
    std::vector<ShownMessageBox> Add(const QStringList& files) {
        // The lambda refers to the caller's list, which is fine because the dialog is answered
        // before Click() returns and this function ends.
        const ScopedFileDialogAnswerer answerer(
            [&](const FileDialogRequest&, QFileDialog&) { return FileDialogResult(files); });
        MessageBoxRecorder boxes;
        Window().Click(MainId::Add);
        return boxes.Shown();
    }

    // Looks the action up by its menu text among the list's actions. It returns null when there is
    // none, so callers check before using it.
    QAction* ExportAction() {
        for (QAction* action : Window()->Restore().List()->actions())
            if (action->text() == resources::LoadText(resources::kTextExportMenu)) return action;
        return nullptr;
    }

    // "Export..." of the selected line, answered with a name and a type.
    std::vector<ShownMessageBox> Export(const QString& path, resources::TextId filterText,
                                        FileDialogRequest* asked = nullptr) {
        // The path and the chosen type are given separately, because the page must cope with a
        // path that has no suffix or one that disagrees with the type.
        const ScopedFileDialogAnswerer answerer(
            [&](const FileDialogRequest& request, QFileDialog& dialog) {
                if (asked != nullptr) *asked = request;
                EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
                // The type has to be selected before the lambda returns: for a path without a
                // suffix the dialog's filter is the only thing that tells the formats apart.
                dialog.selectNameFilter(resources::LoadText(filterText));
                return FileDialogResult(QStringList{path});
            });
        MessageBoxRecorder boxes;
        QAction* action = ExportAction();
        EXPECT_NE(action, nullptr);
        // EXPECT does not stop the function, so null has to be tested again. If the action is
        // missing or disabled nothing is triggered, the list of boxes stays empty and the caller's
        // check of its size fails.
        if (action != nullptr && action->isEnabled()) action->trigger();
        return boxes.Shown();
    }

    // Sources and exports live in a temporary folder of their own, so they do not show up in
    // DataFolderFiles(). It goes away with the fixture.
    QTemporaryDir m_sources;
    std::unique_ptr<ShownMainWindow> m_shown;
};

TEST_F(ContactsFilesTest, AddedVCardsBecomeABackupFileInTheDataFolderAndTheList) {
    ASSERT_TRUE(WriteAll(Source("Friends.vcf"), kFriends));
    // The count takes in all entries: two device contacts and one SIM entry make 3.
    ExpectMadeBox(Add({Source("Friends.vcf")}), "Friends.cvs", 3, "Friends.vcf");

    const QString made = Window()->AppFolder() + QStringLiteral("Friends.cvs");
    // Compared byte for byte with what the library makes of the same cards, so the page may
    // neither add to the file nor leave anything out.
    EXPECT_EQ(ReadAll(made), ExpectedBackup(kFriends, "Friends.vcf"));
    QListWidget* list = Window()->Restore().List();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Friends"));
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_TRUE(Window()->Button(MainId::Restore)->isEnabled());
    ASSERT_EQ(Window()->Restore().Catalogue().size(), 1u);
    EXPECT_EQ(Window()->Restore().Catalogue().front().path, made);

    // The same vCards again make a second file; the first is left alone.
    const QByteArray first = ReadAll(made);
    // It says which: the name differs from the vCards'.
    ExpectMadeBox(Add({Source("Friends.vcf")}), "Friends (2).cvs", 3, "Friends.vcf");
    EXPECT_EQ(ReadAll(made), first);
    // The second file has the same bytes as the first in spite of its other name, so the contents
    // may not depend on the name chosen for the backup.
    EXPECT_EQ(ReadAll(Window()->AppFolder() + QStringLiteral("Friends (2).cvs")), first);
    EXPECT_EQ(list->count(), 2);
}

TEST_F(ContactsFilesTest, RefusedVCardsSayWhyAndAddNothing) {
    ASSERT_TRUE(WriteAll(Source("Cut.vcf"),
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\n"
                         "FN:B\r\n"));
    ASSERT_TRUE(WriteAll(Source("Empty.vcf"), ""));
    const std::vector<ShownMessageBox> boxes =
        Add({Source("Cut.vcf"), Source("Empty.vcf"), Source("Gone.vcf")});
    // One box for each file, in the order they were chosen: a refused file does not keep the next
    // one from being tried.
    ASSERT_EQ(boxes.size(), 3u);
    for (const ShownMessageBox& box : boxes) {
        EXPECT_EQ(box.caption, resources::LoadText(resources::kTextInvalidFileCaption));
        EXPECT_EQ(box.picture, MessageBoxPicture::Warning);
        EXPECT_FALSE(box.cancelShown);
    }
    EXPECT_EQ(boxes[0].lines[0],
              QDir::toNativeSeparators(Source("Cut.vcf")) +
                  QStringLiteral(" cannot be read: line 5: BEGIN:VCARD without END:VCARD"));
    EXPECT_TRUE(boxes[1].lines[0].endsWith(QStringLiteral("it holds no contacts")))
        << boxes[1].lines[0].toStdString();
    // Gone.vcf was never written, so the reason given is the system's own text for a missing file.
    EXPECT_TRUE(boxes[2].lines[0].endsWith(QStringLiteral("No such file or directory")))
        << boxes[2].lines[0].toStdString();
    EXPECT_TRUE(DataFolderFiles().isEmpty());
    EXPECT_EQ(Window()->Restore().List()->count(), 0);
}

TEST_F(ContactsFilesTest, WhatAnImportLeftOutIsToldAndTheRestKept) {
    // Two X-FOO and one X-BAR make the 3 properties of the message, which groups them by name with
    // a count each. The contact itself is still imported. The lines end in a bare LF here, which
    // has to be read as well.
    ASSERT_TRUE(WriteAll(Source("Other.vcf"),
                         "BEGIN:VCARD\nVERSION:3.0\nFN:A\nX-FOO:1\nX-FOO:2\n"
                         "X-BAR:3\nEND:VCARD\n"));
    const std::vector<ShownMessageBox> boxes = Add({Source("Other.vcf")});
    ASSERT_EQ(boxes.size(), 1u);
    // The import succeeded, yet the picture is a warning and not the information of a clean
    // import, because something was lost.
    EXPECT_EQ(boxes[0].picture, MessageBoxPicture::Warning);
    EXPECT_TRUE(boxes[0].lines[0].startsWith(QStringLiteral("Other.cvs"))) << "the file made";
    EXPECT_EQ(boxes[0].lines[1],
              QStringLiteral("3 properties had no place and were left out: X-FOO (2), X-BAR (1)"));
    EXPECT_EQ(DataFolderFiles(), QStringList{QStringLiteral("Other.cvs")});
    EXPECT_EQ(Window()->Restore().List()->count(), 1);
}

TEST_F(ContactsFilesTest, AddSaysWhatCharacterSetItReadAndWhoseTextsItCut) {
    // vCard 2.1 in 8-bit text without CHARSET=, and a note longer than a
    // backup file holds.
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xFCller;J\xFCrgen\r\nNOTE:" + std::string(7840, 'n') +
        "\r\nEND:VCARD\r\n";
    // The byte 0xFC is "ü" in Windows-1252 and cannot occur in UTF-8, which is what forces the
    // other reading. The card goes to the file as raw bytes, so it is not converted on the way.
    ASSERT_TRUE(WriteAll(Source("Old.vcf"), QByteArray::fromStdString(card)));
    const std::vector<ShownMessageBox> boxes = Add({Source("Old.vcf")});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].picture, MessageBoxPicture::Warning);
    // The first line is about the file made, the second about the character set, the third about
    // the cut text, so all three have to be there before they are indexed.
    ASSERT_GE(boxes[0].lines.size(), 3);
    EXPECT_TRUE(boxes[0].lines[1].endsWith(
        QStringLiteral("Old.vcf is not UTF-8 and was read as Windows-1252.")))
        << boxes[0].lines[1].toStdString();
    // The name appears as "Müller, Jürgen", so the text was converted properly and not just
    // accepted.
    EXPECT_EQ(boxes[0].lines[2],
              QStringLiteral("1 text was longer than a backup file holds and was cut. Texts "
                             "cut, by contact: Müller, Jürgen (1)"));
    EXPECT_EQ(DataFolderFiles(), QStringList{QStringLiteral("Old.cvs")});
}

TEST_F(ContactsFilesTest, ExportWritesTheSelectedBackupInTheChosenFormat) {
    ASSERT_TRUE(WriteAll(Source("Friends.vcf"), kFriends));
    // The import leaves its new line selected, and the exports below work on that selection.
    ASSERT_EQ(Add({Source("Friends.vcf")}).size(), 1u);
    QListWidget* list = Window()->Restore().List();
    EXPECT_EQ(list->contextMenuPolicy(), Qt::CustomContextMenu);
    ASSERT_NE(ExportAction(), nullptr);
    ASSERT_TRUE(ExportAction()->isEnabled());

    const QByteArray backup = ReadAll(Window()->AppFolder() + QStringLiteral("Friends.cvs"));
    // The expected output is made from the backup file the page wrote, read back through the
    // library, so both sides start from the same contents. The span only borrows the bytes of
    // backup.
    const auto book = ce::ReadBackupBook(std::span(
        reinterpret_cast<const std::uint8_t*>(backup.constData()), std::size_t(backup.size())));
    ASSERT_TRUE(book);

    // A name without a suffix takes the chosen type's.
    FileDialogRequest asked;
    std::vector<ShownMessageBox> boxes =
        Export(m_sources.path() + QStringLiteral("/phone"), resources::kTextVCard3Filter, &asked);
    EXPECT_EQ(asked.kind, FileDialogKind::SaveContacts);
    EXPECT_EQ(asked.initialName, QStringLiteral("Friends.vcf"));
    // Two of the types share the suffix .vcf, so a file name cannot tell the vCard versions apart;
    // only the selected filter can.
    EXPECT_EQ(asked.filter, QStringLiteral("vCard 4.0 (*.vcf);;vCard 3.0, for older programs "
                                           "(*.vcf);;CSV for address books (*.csv)"));
    const QString vcards = Source("phone.vcf");
    EXPECT_EQ(Text(ReadAll(vcards)), ce::WriteVCards(*book, {}, ce::VCardVersion::V3));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Export Complete"));
    EXPECT_EQ(boxes[0].picture, MessageBoxPicture::Information);
    // The SIM entry is counted apart from the contacts: 2 and 1 here are the 3 of the import.
    EXPECT_EQ(boxes[0].lines[0], QStringLiteral("2 contacts and 1 SIM entries written to ") +
                                     QDir::toNativeSeparators(vcards) + QLatin1Char('.'));

    // The path ends in .csv while the vCard 4.0 type is selected, and CSV is written: a suffix
    // that was typed wins over the type.
    boxes = Export(Source("phone.csv"), resources::kTextVCard4Filter);
    EXPECT_EQ(Text(ReadAll(Source("phone.csv"))), ce::WriteCsv(*book, {}));
    EXPECT_EQ(boxes.size(), 1u);

    // Into the file that is there now, once the user agrees.
    {
        // Export() gives its recorder no answers, so this refusal is written out with one that
        // answers IDCANCEL.
        const ScopedFileDialogAnswerer answerer([&](const FileDialogRequest&, QFileDialog& dialog) {
            dialog.selectNameFilter(resources::LoadText(resources::kTextVCard4Filter));
            // The chosen path is "phone", which does not exist; "phone.vcf" does. The question
            // must therefore be asked about the name after the suffix was added.
            return FileDialogResult(QStringList{m_sources.path() + QStringLiteral("/phone")});
        });
        MessageBoxRecorder refused({base::IDCANCEL});
        ExportAction()->trigger();
        ASSERT_EQ(refused.Shown().size(), 1u);
        EXPECT_EQ(refused.Shown()[0].caption,
                  resources::LoadText(resources::kTextOverwriteCaption));
        // Still the 3.0 text although 4.0 was selected, so the refused export did not touch the
        // file.
        EXPECT_EQ(Text(ReadAll(vcards)), ce::WriteVCards(*book, {}, ce::VCardVersion::V3));
    }
    boxes = Export(m_sources.path() + QStringLiteral("/phone"), resources::kTextVCard4Filter);
    // The overwrite question and then the complete box. The recorder was given no answer, and the
    // question still counts as agreed to, as the 4.0 text in the file shows.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Text(ReadAll(vcards)), ce::WriteVCards(*book, {}, ce::VCardVersion::V4));
}

TEST_F(ContactsFilesTest, ExportToCsvSaysThePicturesStayedOut) {
    // The picture is held in the card itself as base64 text, so its first characters can be
    // searched for in the exported file.
    ASSERT_TRUE(WriteAll(Source("Pictured.vcf"),
                         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ada\r\n"
                         "PHOTO:data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB\r\n"
                         "END:VCARD\r\n"));
    ASSERT_EQ(Add({Source("Pictured.vcf")}).size(), 1u);
    const std::vector<ShownMessageBox> boxes =
        Export(Source("pictured.csv"), resources::kTextCsvFilter);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Export Complete"));
    ASSERT_GE(boxes[0].lines.size(), 2);
    EXPECT_EQ(boxes[0].lines[1],
              QStringLiteral("1 pictures and ring tone sounds were left out of the CSV file; "
                             "vCard keeps them."));
    // The message alone would not prove it, so the file is searched for the start of the picture's
    // data.
    EXPECT_FALSE(ReadAll(Source("pictured.csv")).contains("iVBORw0KGgo"));
}

TEST_F(ContactsFilesTest, ExportOfADamagedBackupWritesNothing) {
    ASSERT_TRUE(WriteAll(Source("Friends.vcf"), kFriends));
    ASSERT_EQ(Add({Source("Friends.vcf")}).size(), 1u);
    const QString made = Window()->AppFolder() + QStringLiteral("Friends.cvs");
    const QByteArray whole = ReadAll(made);
    // Takes the last 3 bytes off the file behind the window's back. The line stays in the list and
    // selected, since it was added while the file was whole, so the damage has to be noticed when
    // the export reads it.
    ASSERT_TRUE(WriteAll(made, whole.left(whole.size() - 3)));

    const std::vector<ShownMessageBox> boxes =
        Export(Source("out.vcf"), resources::kTextVCard4Filter);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].lines[0], QStringLiteral("Invalid file."));
    // The target may not exist at all, not even empty, so the backup has to be read before the
    // target is opened.
    EXPECT_FALSE(QFile::exists(Source("out.vcf")));
}

// SetUp leaves the list empty, so no line can be selected. The action has to be there all the
// same, but disabled.
TEST_F(ContactsFilesTest, ExportNeedsASelectedLine) {
    EXPECT_EQ(Window()->Restore().List()->count(), 0);
    ASSERT_NE(ExportAction(), nullptr);
    EXPECT_FALSE(ExportAction()->isEnabled());
}

}  // namespace
}  // namespace kelvo::app

// The exit code is the runner's result, so a failed test makes the program fail.
int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
