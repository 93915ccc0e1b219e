// The restore page driven through the real window against a served emulated
// handheld and the real agent: restores onto a small SIM card report what
// did not fit, the rows of the page's failure table, and "Add...".

#include <kelvo/base/dialog_result.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/skin/CSkinButton.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>
#include <deque>
#include <optional>
#include <ostream>
#include <string>

#include "CMainDialog.h"
#include "MainDialogFileDialogs.h"
#include "ProgressJobs.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using kelvo::base::IDCANCEL;
using kelvo::base::IDOK;
using testing::ExpectBoxes;
using testing::ExpectedBox;
using testing::ServedHandheld;
using testing::ShownMainWindow;

constexpr auto Warning = MessageBoxPicture::Warning;
constexpr auto Information = MessageBoxPicture::Information;

const ExpectedBox kNoDevice{536, Warning, 535, 533, false};
const ExpectedBox kSimWithCancel{562, Warning, 563, 533, true};
const ExpectedBox kSimAlone{562, Warning, 563, 533, false};
const ExpectedBox kInvalid{591, Warning, 592, 533, false};
const ExpectedBox kConfirm{581, Warning, 580, 576, true};
const ExpectedBox kComplete{585, Information, 586, 533, false};
const ExpectedBox kNotStarted{602, Warning, 603, 533, false};

void WriteCatalogue(const QStringList& paths) {
    testing::ClearCatalogueProfile();
    QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
    profile.setValue(QStringLiteral("RestoreFiles/Count"), static_cast<int>(paths.size()));
    for (int k = 0; k < paths.size(); ++k) {
        profile.setValue(QStringLiteral("RestoreFiles/File%1").arg(k), paths[k]);
    }
    profile.sync();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The backup files the restores use, made once through the backup page
// from a demo handheld (about 120 device contacts and 40 SIM entries).
class RestorePageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (s_files != nullptr) {
            return;  // made for an earlier suite
        }
        s_files = new QTemporaryDir;
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/Kelvo Assistant"))
            .removeRecursively();
        ServedHandheld demo;
        ASSERT_TRUE(demo.Serve());
        s_all = MakeBackup(QStringLiteral("All"), true, true);
        s_simOnly = MakeBackup(QStringLiteral("SimOnly"), false, true);
        ASSERT_FALSE(s_all.isEmpty());
        ASSERT_FALSE(s_simOnly.isEmpty());
        s_empty = s_files->path() + QStringLiteral("/Empty.cvs");
        ASSERT_TRUE(WriteAll(s_empty, QByteArray(4, '\0')));  // a total of 0 contacts
        // The head still counts every contact, but the records stop halfway.
        const QByteArray whole = ReadAll(s_all);
        s_damaged = s_files->path() + QStringLiteral("/Damaged.cvs");
        ASSERT_TRUE(WriteAll(s_damaged, whole.left(whole.size() / 2)));
    }

    // Through the page, from the handheld being served.
    static QString MakeBackup(const QString& name, bool device, bool sim) {
        testing::ClearCatalogueProfile();
        ShownMainWindow w;
        QLineEdit* edit = w->Edit(MainId::NameEdit);
        edit->setText(name);
        if (w->CheckBox(MainId::DeviceCheck)->isChecked() != device)
            QTest::mouseClick(w->CheckBox(MainId::DeviceCheck), Qt::LeftButton);
        if (w->CheckBox(MainId::SimCheck)->isChecked() != sim)
            QTest::mouseClick(w->CheckBox(MainId::SimCheck), Qt::LeftButton);
        MessageBoxRecorder boxes;
        w.Click(MainId::Backup);
        const QString made = w->AppFolder() + name + QStringLiteral(".cvs");
        const QString kept = s_files->path() + QLatin1Char('/') + name + QStringLiteral(".cvs");
        if (boxes.Shown().size() != 1 || !QFile::copy(made, kept)) {
            return {};
        }
        return kept;
    }

    static QString SentFile(const ServedHandheld& handheld) {
        return handheld.Folder() + QStringLiteral("/fs/Windows/RestoreContacts.cvs");
    }

public:
    static inline QTemporaryDir* s_files = nullptr;  // for the whole run
    static inline QString s_all;
    static inline QString s_simOnly;
    static inline QString s_empty;
    static inline QString s_damaged;
};

struct OverflowCase {
    std::string name;
    int simPlaces;
    int notRestored;
};

void PrintTo(const OverflowCase& c, std::ostream* out) { *out << c.name; }

class RestoreOntoASmallSim : public RestorePageTest,
                             public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(RestoreOntoASmallSim, ReportsTheContactsThatDidNotFit) {
    const OverflowCase& c = GetParam();
    ServedHandheld handheld({QStringLiteral("--sim-places"), QString::number(c.simPlaces)});
    ASSERT_TRUE(handheld.Serve());
    WriteCatalogue({s_all});
    ShownMainWindow w;
    w.Click(MainId::RestorePageButton);
    ASSERT_EQ(w->RestoreList()->count(), 1);
    ASSERT_TRUE(w->Button(MainId::Restore)->isEnabled());

    MessageBoxRecorder boxes;
    w.Click(MainId::Restore);
    ExpectBoxes(boxes.Shown(), {kConfirm, kComplete});
    ASSERT_EQ(boxes.Shown().size(), 2u);
    const ShownMessageBox& confirm = boxes.Shown()[0];
    EXPECT_EQ(confirm.lines[1], kelvo::resources::LoadText(582));
    EXPECT_EQ(confirm.lines[2], kelvo::resources::LoadText(581));
    const ShownMessageBox& done = boxes.Shown()[1];
    EXPECT_EQ(done.lines[1], kelvo::resources::LoadText(587));
    QString third;
    if (c.notRestored == 1) {
        third = kelvo::resources::LoadText(589);
    } else if (c.notRestored > 1) {
        third = kelvo::resources::LoadText(588).replace(QStringLiteral("%d"),
                                                        QString::number(c.notRestored));
    }
    EXPECT_EQ(done.lines[2], third);
    if (c.notRestored > 1) {
        EXPECT_TRUE(done.lines[2].contains(QString::number(c.notRestored)));
    }

    // The card is full, and the safety copy joined the list above the file
    // restored, which stays selected.
    QString listing;
    ASSERT_EQ(handheld.Run(QStringLiteral("sim"), {QStringLiteral("list")}, &listing), 0);
    EXPECT_TRUE(listing.contains(QStringLiteral("%1 of %1 places used").arg(c.simPlaces)))
        << listing.toStdString();
    ASSERT_EQ(w->RestoreList()->count(), 2);
    EXPECT_TRUE(
        w->RestoreList()->item(0)->text().startsWith(kelvo::resources::LoadText(600) + u' '));
    EXPECT_TRUE(w->RestoreList()->item(1)->isSelected());
}

// The demo backup holds 40 SIM entries.
INSTANTIATE_TEST_SUITE_P(Cards, RestoreOntoASmallSim,
                         ::testing::Values(OverflowCase{"TwoTooMany", 38, 2},
                                           OverflowCase{"OneTooMany", 39, 1},
                                           OverflowCase{"AllFit", 40, 0}),
                         [](const auto& param) { return param.param.name; });

// One row of the restore page's failure table.
struct RestoreRow {
    std::string name = {};
    bool served = true;
    const QString* file = nullptr;  // the backup file in the catalogue
    bool simAbsent = false;
    bool agentFails = false;
    bool sendFails = false;         // writes of the file sent to the handheld fail
    bool handheldGoesAway = false;  // while the job runs, which then fails
    std::deque<int> answers = {};
    std::vector<ExpectedBox> boxes = {};
    bool sent = false;  // the file reached the handheld
};

void PrintTo(const RestoreRow& row, std::ostream* out) { *out << row.name; }

class RestoreFailureTable : public RestorePageTest,
                            public ::testing::WithParamInterface<RestoreRow> {};

TEST_P(RestoreFailureTable, ShowsItsBoxesAndSendsOnlyWhenItMay) {
    const RestoreRow& row = GetParam();
    ServedHandheld handheld;
    if (row.simAbsent) {
        ASSERT_EQ(handheld.Run(QStringLiteral("sim"),
                               {QStringLiteral("state"), QStringLiteral("absent")}),
                  0);
    }
    if (row.agentFails) {
        ASSERT_EQ(handheld.Run(QStringLiteral("fault"),
                               {QStringLiteral("set"), QStringLiteral("proc.startfail"),
                                QStringLiteral("1000")}),
                  0);
    }
    if (row.sendFails) {
        ASSERT_EQ(handheld.Run(QStringLiteral("fault"),
                               {QStringLiteral("set"),
                                QStringLiteral("fs.writefail:\\Windows\\RestoreContacts.cvs")}),
                  0);
    }
    if (row.served) {
        ASSERT_TRUE(handheld.Serve());
    }
    std::optional<ScopedProgressJobFactory> jobs;
    if (row.handheldGoesAway) {
        jobs.emplace([&handheld](link::JobMode) -> link::JobFunction {
            return [&handheld](link::JobProgress& progress) {
                QMetaObject::invokeMethod(
                    qApp, [&handheld] { handheld.Stop(); }, Qt::BlockingQueuedConnection);
                progress.EndDialog(IDCANCEL);
            };
        });
    }
    WriteCatalogue({*row.file});
    ShownMainWindow w;
    w.Click(MainId::RestorePageButton);
    MessageBoxRecorder boxes(row.answers);
    w.Click(MainId::Restore);
    ExpectBoxes(boxes.Shown(), row.boxes);
    EXPECT_EQ(QFileInfo::exists(SentFile(handheld)), row.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RestoreFailureTable,
    ::testing::Values(
        RestoreRow{.name = "NoHandheld",
                   .served = false,
                   .file = &RestorePageTest::s_all,
                   .boxes = {kNoDevice}},
        RestoreRow{.name = "SimUnusableWithDeviceContactsCancelled",
                   .file = &RestorePageTest::s_all,
                   .simAbsent = true,
                   .answers = {IDCANCEL},
                   .boxes = {kSimWithCancel}},
        RestoreRow{.name = "SimUnusableWithDeviceContactsGoesOn",
                   .file = &RestorePageTest::s_all,
                   .simAbsent = true,
                   .answers = {IDOK, IDCANCEL},
                   .boxes = {kSimWithCancel, kConfirm}},
        RestoreRow{.name = "SimUnusableOnlySimContacts",
                   .file = &RestorePageTest::s_simOnly,
                   .simAbsent = true,
                   .boxes = {kSimAlone}},
        RestoreRow{.name = "NoContacts", .file = &RestorePageTest::s_empty, .boxes = {kInvalid}},
        RestoreRow{.name = "DamagedFile", .file = &RestorePageTest::s_damaged, .boxes = {kInvalid}},
        RestoreRow{.name = "ConfirmationRefused",
                   .file = &RestorePageTest::s_all,
                   .answers = {IDCANCEL},
                   .boxes = {kConfirm}},
        RestoreRow{.name = "JobFailedHandheldStillThere",
                   .file = &RestorePageTest::s_all,
                   .sendFails = true,
                   .boxes = {kConfirm},
                   .sent = true},
        RestoreRow{.name = "SafetyCopyFailedNothingSent",
                   .file = &RestorePageTest::s_all,
                   .agentFails = true,
                   .boxes = {kConfirm, kNotStarted}},
        RestoreRow{.name = "JobFailedHandheldGone",
                   .file = &RestorePageTest::s_all,
                   .handheldGoesAway = true,
                   .boxes = {kConfirm, kNoDevice}}),
    [](const auto& param) { return param.param.name; });

TEST_F(RestorePageTest, AddPutsChosenFilesInTheListNewestFirst) {
    testing::ClearCatalogueProfile();
    // Two files of the same name in different folders, one that is gone.
    QTemporaryDir other;
    const QString first = s_files->path() + QStringLiteral("/Mine.cvs");
    const QString second = other.path() + QStringLiteral("/mine.cvs");
    ASSERT_TRUE(WriteAll(first, ReadAll(s_all)));
    ASSERT_TRUE(WriteAll(second, ReadAll(s_all)));
    // The second is newer, so it comes first and keeps the plain name.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        QFile a(first);
        ASSERT_TRUE(a.open(QIODevice::ReadWrite));
        ASSERT_TRUE(a.setFileTime(now.addSecs(-60), QFileDevice::FileModificationTime));
        QFile b(second);
        ASSERT_TRUE(b.open(QIODevice::ReadWrite));
        ASSERT_TRUE(b.setFileTime(now, QFileDevice::FileModificationTime));
    }

    ShownMainWindow w;
    w.Click(MainId::RestorePageButton);
    EXPECT_FALSE(w->Button(MainId::Restore)->isEnabled());
    FileDialogRequest asked;
    const ScopedFileDialogAnswerer answerer(
        [&](const FileDialogRequest& request, QFileDialog& dialog) {
            asked = request;
            EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFiles);
            return FileDialogResult(
                QStringList{first, s_files->path() + QStringLiteral("/Gone.cvs"), second});
        });
    w.Click(MainId::Add);
    EXPECT_EQ(asked.initialFolder, w->AppFolder());
    EXPECT_EQ(asked.filter, QStringLiteral("*.cvs"));
    EXPECT_TRUE(asked.defaultSuffix.isEmpty());

    QListWidget* list = w->RestoreList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("mine"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("mine(1)"));
    EXPECT_TRUE(list->item(0)->isSelected()) << "the last file added is selected";
    EXPECT_TRUE(w->Button(MainId::Restore)->isEnabled());
    QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/Count")).toInt(), 2);
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/File0")).toString(), second);

    // A user's own deselection disables "Restore".
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(0)).center());
    EXPECT_FALSE(w->Button(MainId::Restore)->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    EXPECT_TRUE(w->Button(MainId::Restore)->isEnabled());
    testing::SaveMainGrab(*w, QStringLiteral("page-restore-with-files"));
}

TEST_F(RestorePageTest, AddingACataloguedFileAgainMovesItOnlyWhenRewritten) {
    testing::ClearCatalogueProfile();
    QTemporaryDir folder;
    const QString older = folder.path() + QStringLiteral("/Older.cvs");
    const QString newer = folder.path() + QStringLiteral("/Newer.cvs");
    ASSERT_TRUE(WriteAll(older, ReadAll(s_all)));
    ASSERT_TRUE(WriteAll(newer, ReadAll(s_all)));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto setTime = [](const QString& path, const QDateTime& time) {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) &&
               file.setFileTime(time, QFileDevice::FileModificationTime);
    };
    ASSERT_TRUE(setTime(older, now.addSecs(-120)));
    ASSERT_TRUE(setTime(newer, now.addSecs(-60)));

    ShownMainWindow w;
    w.Click(MainId::RestorePageButton);
    QStringList answer{older, newer};
    const ScopedFileDialogAnswerer answerer(
        [&](const FileDialogRequest&, QFileDialog&) { return FileDialogResult(answer); });
    w.Click(MainId::Add);
    QListWidget* list = w->RestoreList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Newer"));
    EXPECT_TRUE(list->item(0)->isSelected());

    // The user picks the older one; adding the newer one again, unchanged,
    // changes nothing, not even the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(list->item(1)->isSelected());
    answer = {newer};
    w.Click(MainId::Add);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Newer"));
    EXPECT_TRUE(list->item(1)->isSelected()) << "an unchanged file leaves the selection alone";
    EXPECT_FALSE(list->item(0)->isSelected());

    // Rewritten since, the older file moves to the top and is selected.
    ASSERT_TRUE(setTime(older, now));
    answer = {older};
    w.Click(MainId::Add);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Older"));
    EXPECT_TRUE(list->item(0)->isSelected());
    ASSERT_EQ(w->BackupCatalogue().size(), 2u);
    EXPECT_EQ(w->BackupCatalogue().front().path, older);
    EXPECT_TRUE(w->Button(MainId::Restore)->isEnabled());
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
