// The restore page driven through the real window: against a served
// emulated handheld and the real agent, restores onto a small SIM card
// report what did not fit, and "Add..."; against a fake link, the rows of
// the page's failure table.

#include <kelvo/base/dialog_result.h>
#include <kelvo/contacts_export/contact_book.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/profile/SafetyCopies.h>
#include <kelvo/skin/CSkinButton.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "BackupSummary.h"
#include "CMainDialog.h"
#include "CProgressDialog.h"
#include "MainDialogFileDialogs.h"
#include "fake_handheld_link.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using kelvo::base::IDCANCEL;
using kelvo::base::IDOK;
using namespace testing;

const ExpectedBox kInvalid{resources::kTextInvalidFileCaption, Warning,
                           resources::kTextInvalidFileLine, resources::kTextOk, false};
// The question's first line gives the counts; the tests check it themselves.
const ExpectedBox kConfirm{resources::kTextRestoreConfirmCaption, Warning, kMadeLine,
                           resources::kTextRestoreButton, true};
const ExpectedBox kComplete{resources::kTextRestoreCompleteCaption, Information,
                            resources::kTextRestoreCompleteLine, resources::kTextOk, false};
const ExpectedBox kNotStarted{resources::kTextNotStartedCaption, Warning,
                              resources::kTextNotStartedLine, resources::kTextOk, false};

// Sets the list of backup files that a window will show: one path gives Count = 1 and File0. The
// tests call it before they make their window. The old entries are cleared first because setValue
// replaces just the keys it is given, and a shorter list would leave old File keys behind.
void WriteCatalogue(const QStringList& paths) {
    testing::ClearCatalogueProfile();
    QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
    profile.setValue(QStringLiteral("RestoreFiles/Count"), static_cast<int>(paths.size()));
    for (int k = 0; k < paths.size(); ++k) {
        profile.setValue(QStringLiteral("RestoreFiles/File%1").arg(k), paths[k]);
    }
    // Writes the values out now, so that they do not wait for the event loop.
    profile.sync();
}

// The backup file the restores use, made once through the backup page from
// a demo handheld (about 120 device contacts and 40 SIM entries).
class RestorePageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (s_files != nullptr) {
            return;  // made for an earlier suite
        }
        s_files = std::make_unique<QTemporaryDir>();
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
             QStringLiteral("/Kelvo Assistant"))
            .removeRecursively();
        ServedHandheld demo;
        ASSERT_TRUE(demo.Serve());
        s_all = MakeBackup(QStringLiteral("All"), true, true);
        ASSERT_FALSE(s_all.isEmpty());
    }

    // Through the page, from the handheld being served.
    static QString MakeBackup(const QString& name, bool device, bool sim) {
        // Makes a backup by the same clicks a user would make and returns the path of a copy in
        // s_files, or an empty string when the count of boxes is not one or the copy fails.
        // Callers must check for the empty string. QFile::copy does not overwrite, so a name can
        // be kept once per run.
        testing::ClearCatalogueProfile();
        ShownMainWindow w;
        QLineEdit* edit = w->Edit(MainId::NameEdit);
        edit->setText(name);
        // A click toggles the box, so it is made only when the state differs from the one wanted.
        if (w->CheckBox(MainId::DeviceCheck)->isChecked() != device)
            QTest::mouseClick(w->CheckBox(MainId::DeviceCheck), Qt::LeftButton);
        if (w->CheckBox(MainId::SimCheck)->isChecked() != sim)
            QTest::mouseClick(w->CheckBox(MainId::SimCheck), Qt::LeftButton);
        MessageBoxRecorder boxes;
        w.Click(MainId::Backup);
        // The original stays in the application folder, where the changed-backup test edits it;
        // the copy in s_files is the one that is returned.
        const QString made = w->AppFolder() + name + QStringLiteral(".cvs");
        const QString kept = s_files->path() + QLatin1Char('/') + name + QStringLiteral(".cvs");
        if (boxes.Shown().size() != 1 || !QFile::copy(made, kept)) {
            return {};
        }
        return kept;
    }

public:
    static inline std::unique_ptr<QTemporaryDir> s_files;  // for the whole run, removed at its end
    static inline QString s_all;
};

// A SIM size and what should be left over. notRestored is 40 less simPlaces, the backup holding 40
// SIM entries: 38 places leave 2 and 40 leave 0.
struct OverflowCase {
    std::string name;
    int simPlaces;
    int notRestored;
};

// googletest finds this by the type's namespace and prints the name for a failed case; without it
// the report would show raw bytes.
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
    ASSERT_EQ(w->Restore().List()->count(), 1);
    ASSERT_TRUE(w->Button(MainId::Restore)->isEnabled());

    MessageBoxRecorder boxes;
    w.Click(MainId::Restore);
    ExpectBoxes(boxes.Shown(), {kConfirm, kComplete});
    ASSERT_EQ(boxes.Shown().size(), 2u);
    const ShownMessageBox& confirm = boxes.Shown()[0];
    EXPECT_EQ(confirm.lines[1], kelvo::resources::LoadText(resources::kTextRestoreCannotCancel));
    // The question says what the handheld held, as the safety copy kept
    // holds it, and what the file holds, by its name.
    ASSERT_EQ(w->Restore().Catalogue().size(), 2u);
    const BackupSummary before = ReadBackupSummary(w->Restore().Catalogue()[0].path);
    const BackupSummary file = ReadBackupSummary(s_all);
    EXPECT_EQ(confirm.lines[0],
              kelvo::resources::LoadText(resources::kTextRestoreCountsQuestion)
                  .arg(QString::number(before.deviceCount), QString::number(before.simCount),
                       QString::number(file.deviceCount), QString::number(file.simCount),
                       DisplayName(s_all)));
    const ShownMessageBox& done = boxes.Shown()[1];
    EXPECT_TRUE(done.lines[1].startsWith(
        kelvo::resources::LoadText(resources::kTextSafetyCopyUndo).section(u'%', 0, 0)))
        << "the safety copy is named";
    QString third = kelvo::resources::LoadText(resources::kTextResetDeviceLine);
    if (c.notRestored == 1) {
        third += u' ' + kelvo::resources::LoadText(resources::kTextOddCountOne);
    } else if (c.notRestored > 1) {
        third += u' ' + kelvo::resources::LoadText(resources::kTextOddCountMany)
                            .replace(QStringLiteral("%d"), QString::number(c.notRestored));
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
    ASSERT_EQ(w->Restore().List()->count(), 2);
    EXPECT_TRUE(w->Restore().List()->item(0)->text().startsWith(
        kelvo::resources::LoadText(resources::kTextSafetyCopyPrefix) + u' '));
    EXPECT_TRUE(w->Restore().List()->item(1)->isSelected());
}

// The demo backup holds 40 SIM entries.
INSTANTIATE_TEST_SUITE_P(Cards, RestoreOntoASmallSim,
                         ::testing::Values(OverflowCase{"TwoTooMany", 38, 2},
                                           OverflowCase{"OneTooMany", 39, 1},
                                           OverflowCase{"AllFit", 40, 0}),
                         [](const auto& param) { return param.param.name; });

// Backup files written here, with no handheld: 3 device contacts and 2 SIM
// entries, the SIM entries alone, none at all, and the first cut short.
class RestoreFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (s_folder != nullptr) {
            return;
        }
        s_folder = std::make_unique<QTemporaryDir>();
        contacts_export::ContactBook both;
        both.hasDeviceSection = true;
        for (const std::u16string name : {u"Anna", u"Bruno", u"Carla"}) {
            both.device.emplace_back().texts[0] = name;
        }
        both.hasSimSection = true;
        both.sim = {{0x91, 1, u"Anna", u"+3901234"}, {0x81, 1, u"Bruno", u"5550123"}};
        contacts_export::ContactBook simOnly;
        simOnly.hasSimSection = true;
        simOnly.sim = both.sim;
        const QByteArray whole = Bytes(contacts_export::WriteBackupBook(both));
        s_all = Write(QStringLiteral("All"), whole);
        s_simOnly =
            Write(QStringLiteral("SimOnly"), Bytes(contacts_export::WriteBackupBook(simOnly)));
        s_empty = Write(QStringLiteral("Empty"), QByteArray(4, '\0'));  // a total of 0 contacts
        // The head still counts every contact, but the records stop halfway.
        s_damaged = Write(QStringLiteral("Damaged"), whole.left(whole.size() / 2));
    }

    // Makes a deep copy, so it can be given the temporary vector that WriteBackupBook returns.
    static QByteArray Bytes(const std::vector<std::uint8_t>& bytes) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<qsizetype>(bytes.size()));
    }
    // Returns the path even when the write failed; the EXPECT has then already marked the failure.
    static QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = s_folder->path() + QLatin1Char('/') + name + QStringLiteral(".cvs");
        EXPECT_TRUE(WriteAll(path, bytes)) << path.toStdString();
        return path;
    }

public:
    static inline std::unique_ptr<QTemporaryDir> s_folder;  // for the whole run, removed at its end
    static inline QString s_all;
    static inline QString s_simOnly;
    static inline QString s_empty;
    static inline QString s_damaged;
};

// The safety copies in the data folder, by name.
QStringList SafetyCopiesIn(const QString& folder) {
    return QDir(folder).entryList(
        {kelvo::resources::LoadText(resources::kTextSafetyCopyPrefix) + QStringLiteral(" *.cvs")},
        QDir::Files, QDir::Name);
}

// One row of the restore page's table: the safety copy is taken first, in
// a folder of the program's own, the question says what it holds, and only
// after a yes does the copy join the data folder and the restore run,
// without making it again.
struct RestoreRow {
    std::string name = {};
    bool present = true;            // a handheld answers
    bool busy = false;              // every session of it taken by another program
    const QString* file = nullptr;  // the backup file in the catalogue
    bool simUsable = true;
    link::SafetyCopyOutcome safetyCopy = link::SafetyCopyOutcome::Made;
    link::JobOutcome copyRefused = {};  // the safety copy job ends with it before it begins
    std::optional<int> failAtStep = {};
    link::JobOutcome failure = {};  // what the failed restore says went wrong
    bool handheldGoesAway = false;  // with the restore, which then fails
    std::deque<int> answers = {};
    std::vector<ExpectedBox> boxes = {};
    QString lastLine = {};  // the last box's first line, when the table gives it
    bool copied = false;    // the safety copy job ran
    bool sent = false;      // the restore ran, after the question
};

void PrintTo(const RestoreRow& row, std::ostream* out) { *out << row.name; }

class RestoreTable : public RestoreFiles, public ::testing::WithParamInterface<RestoreRow> {};

TEST_P(RestoreTable, ShowsItsBoxesAndKeepsTheCopyOnlyAfterYes) {
    const RestoreRow& row = GetParam();
    FakeHandheldLink handheld;
    handheld.answers.present = row.present;
    handheld.answers.busy = row.busy;
    handheld.answers.simUsable = row.simUsable;
    handheld.answers.safetyCopy = row.safetyCopy;
    handheld.answers.copyRefused = row.copyRefused;
    handheld.answers.failAtStep = row.failAtStep;
    handheld.answers.goneWhenJobFails = row.handheldGoesAway;
    handheld.answers.failure = row.failure;
    WriteCatalogue({*row.file});
    ShownMainWindow w(handheld);
    const QStringList copiesBefore = SafetyCopiesIn(w->AppFolder());
    w.Click(MainId::RestorePageButton);
    MessageBoxRecorder boxes(row.answers);
    w.Click(MainId::Restore);
    ExpectBoxes(boxes.Shown(), row.boxes);
    if (!row.lastLine.isEmpty() && !boxes.Shown().empty()) {
        EXPECT_EQ(boxes.Shown().back().lines[0], row.lastLine);
    }

    const std::vector<FakeHandheldLink::JobRun> jobs = handheld.JobsRun();
    ASSERT_EQ(jobs.size(), (row.copied ? 1u : 0u) + (row.sent ? 1u : 0u));
    // The handheld is held from the copy through the question to the
    // restore's end, and given up however the restore ends.
    for (const FakeHandheldLink::JobRun& job : jobs) EXPECT_TRUE(job.held);
    EXPECT_FALSE(handheld.Held());
    if (row.copied) {
        // The SIM entries are saved only from a card that can be read, into
        // a folder of the program's own that is gone once it is done.
        const FakeHandheldLink::JobRun& copy = jobs[0];
        EXPECT_TRUE(copy.copyOnly);
        EXPECT_TRUE(copy.inputs.device);
        EXPECT_EQ(copy.inputs.sim, row.simUsable);
        ASSERT_FALSE(copy.safetyCopyPath.empty());
        EXPECT_FALSE(
            QFileInfo::exists(QFileInfo(QString::fromStdString(copy.safetyCopyPath)).path()))
            << copy.safetyCopyPath;
    }
    const QStringList copiesAfter = SafetyCopiesIn(w->AppFolder());
    QStringList made = copiesAfter;
    for (const QString& before : copiesBefore) made.removeOne(before);
    ASSERT_EQ(made.size(), row.sent ? 1 : 0) << "a copy is kept only after a yes";
    if (row.sent) {
        const FakeHandheldLink::JobRun& restore = jobs[1];
        EXPECT_FALSE(restore.copyOnly);
        EXPECT_EQ(restore.askedFor, link::JobMode::Restore);
        EXPECT_EQ(restore.inputs.mode, link::JobMode::Restore);
        EXPECT_EQ(restore.inputs.targetPath, row.file->toStdString());
        EXPECT_TRUE(restore.safetyCopyPath.empty()) << "the copy is not made again";
        EXPECT_TRUE(restore.restoreBegan);
        // The copy kept is listed and recorded as the program's own.
        const QString kept = w->AppFolder() + made.front();
        EXPECT_EQ(ReadAll(kept), QByteArray::fromStdString(handheld.answers.backupBytes));
        QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
        EXPECT_TRUE(kelvo::profile::RecordedSafetyCopies(profile).contains(kept));
        EXPECT_TRUE(w->Restore().List()->findItems(DisplayName(kept), Qt::MatchExactly).size() ==
                    1);
        // The last box names it, as what undoes the restore (a handheld
        // gone is all the no-device box says).
        if (row.boxes.back().caption == resources::kTextNoDeviceCaption) return;
        const QString undo =
            kelvo::resources::LoadText(resources::kTextSafetyCopyUndo).section(u'%', 0, 0);
        ASSERT_FALSE(boxes.Shown().empty());
        const QString named = boxes.Shown().back().lines[1];
        EXPECT_TRUE(named.startsWith(undo) &&
                    (named.contains(DisplayName(kept)) || named.contains(kept)))
            << named.toStdString();
    } else {
        EXPECT_EQ(w->Restore().List()->count(), 1) << "nothing joins the list";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RestoreTable,
    ::testing::Values(
        RestoreRow{.name = "NoHandheld",
                   .present = false,
                   .file = &RestoreFiles::s_all,
                   .boxes = {kNoDevice}},
        // Another program holds every session: the handheld is busy, not gone.
        RestoreRow{.name = "EverySessionTaken",
                   .busy = true,
                   .file = &RestoreFiles::s_all,
                   .boxes = {kJobFailed},
                   .lastLine = QStringLiteral(
                       "The handheld is busy with another job; nothing was changed.")},
        RestoreRow{.name = "SimUnusableWithDeviceContactsCancelled",
                   .file = &RestoreFiles::s_all,
                   .simUsable = false,
                   .answers = {IDCANCEL},
                   .boxes = {kSimWithCancel}},
        RestoreRow{.name = "SimUnusableWithDeviceContactsGoesOn",
                   .file = &RestoreFiles::s_all,
                   .simUsable = false,
                   .answers = {IDOK, IDOK},
                   .boxes = {kSimWithCancel, kConfirm, kComplete},
                   .copied = true,
                   .sent = true},
        RestoreRow{.name = "SimUnusableOnlySimContacts",
                   .file = &RestoreFiles::s_simOnly,
                   .simUsable = false,
                   .boxes = {kSimAlone}},
        RestoreRow{.name = "NoContacts", .file = &RestoreFiles::s_empty, .boxes = {kInvalid}},
        RestoreRow{.name = "DamagedFile", .file = &RestoreFiles::s_damaged, .boxes = {kInvalid}},
        // No: the copy asked with goes, and nothing is recorded.
        RestoreRow{.name = "ConfirmationRefused",
                   .file = &RestoreFiles::s_all,
                   .answers = {IDCANCEL},
                   .boxes = {kConfirm},
                   .copied = true},
        RestoreRow{.name = "Restored",
                   .file = &RestoreFiles::s_all,
                   .boxes = {kConfirm, kComplete},
                   .copied = true,
                   .sent = true},
        RestoreRow{.name = "JobFailedHandheldStillThere",
                   .file = &RestoreFiles::s_all,
                   .failAtStep = 2,
                   .failure = link::JobOutcome::Of(link::JobFailure::HandheldFile),
                   .boxes = {kConfirm, kJobFailed},
                   .copied = true,
                   .sent = true},
        // Nothing to ask about without the way back: no question.
        RestoreRow{.name = "SafetyCopyFailedNothingAsked",
                   .file = &RestoreFiles::s_all,
                   .safetyCopy = link::SafetyCopyOutcome::HandheldFailed,
                   .boxes = {kNotStarted},
                   .copied = true},
        RestoreRow{
            .name = "SafetyCopyFindsTheHandheldBusy",
            .file = &RestoreFiles::s_all,
            .copyRefused = link::JobOutcome::BusyWith({base::JobKind::Backup, 1'700'000'000}),
            .boxes = {kJobFailed},
            .copied = true},
        RestoreRow{.name = "SafetyCopyWithoutMemoryForItsTransfers",
                   .file = &RestoreFiles::s_all,
                   .copyRefused = link::JobOutcome::Of(link::JobFailure::Other),
                   .boxes = {kJobFailed},
                   .lastLine = QStringLiteral("The handheld did not carry out the job."),
                   .copied = true},
        RestoreRow{.name = "JobFailedHandheldGone",
                   .file = &RestoreFiles::s_all,
                   .failAtStep = 1,
                   .handheldGoesAway = true,
                   .boxes = {kConfirm, kNoDevice},
                   .copied = true,
                   .sent = true},
        // The handheld went while its agent replaced the contacts: the box
        // says it may still be at it, not merely that it is gone.
        RestoreRow{.name = "LinkLostWhileTheAgentRestores",
                   .file = &RestoreFiles::s_all,
                   .failAtStep = 3,
                   .failure = link::JobOutcome::LinkLostAfter(true),
                   .handheldGoesAway = true,
                   .boxes = {kConfirm, kJobFailed},
                   .copied = true,
                   .sent = true},
        RestoreRow{.name = "HandheldBusy",
                   .file = &RestoreFiles::s_all,
                   .failAtStep = 1,
                   .failure = link::JobOutcome::BusyWith({base::JobKind::Backup, 1'700'000'000}),
                   .boxes = {kConfirm, kJobFailed},
                   .copied = true,
                   .sent = true}),
    [](const auto& param) { return param.param.name; });

// The question says what the handheld holds, from the copy just taken, and
// what will replace it, the file by the name the list gives it; counts in
// the language's own way of writing them.
TEST_F(RestoreFiles, TheQuestionGivesTheCountsOnBothSides) {
    struct Case {
        const char* name;
        link::JobProgress::CopyCounts handheld;
        const QString* file;
        QString question;
    };
    const Case cases[] = {
        {"both",
         {7, 3},
         &s_all,
         QStringLiteral("The handheld holds 7 contacts and 3 SIM entries. Replace them with the 3 "
                        "contacts and 2 SIM entries of All?")},
        {"empty handheld",
         {0, 0},
         &s_simOnly,
         QStringLiteral("The handheld holds 0 contacts and 0 SIM entries. Replace them with the 0 "
                        "contacts and 2 SIM entries of SimOnly?")},
        {"thousands",
         {12'345, 250},
         &s_all,
         QStringLiteral("The handheld holds 12,345 contacts and 250 SIM entries. Replace them "
                        "with the 3 contacts and 2 SIM entries of All?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHandheldLink handheld;
        handheld.answers.handheldCounts = c.handheld;
        WriteCatalogue({*c.file});
        ShownMainWindow w(handheld);
        w.Click(MainId::RestorePageButton);
        MessageBoxRecorder boxes({IDCANCEL});
        w.Click(MainId::Restore);
        ExpectBoxes(boxes.Shown(), {kConfirm});
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].lines[1],
                  kelvo::resources::LoadText(resources::kTextRestoreCannotCancel));
        EXPECT_EQ(boxes.Shown()[0].lines[0], c.question);
        EXPECT_TRUE(boxes.Shown()[0].lines[2].isEmpty());
    }
}

// Nothing is replaced while the copy is taken, so its progress window offers
// Cancel, which asks nothing more and leaves nothing behind.
TEST_F(RestoreFiles, TheSafetyCopyCanBeCancelled) {
    FakeHandheldLink handheld;
    handheld.answers.copyWaitsForCancel = true;
    WriteCatalogue({s_all});
    ShownMainWindow w(handheld);
    const QStringList copiesBefore = SafetyCopiesIn(w->AppFolder());
    w.Click(MainId::RestorePageButton);
    bool cancelOffered = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<CProgressDialog*>(QApplication::activeModalWidget());
        if (progress == nullptr || !progress->isVisible()) return;
        poll.stop();
        cancelOffered = progress->CancelButton()->isVisible();
        EXPECT_EQ(progress->BackupHeadline()->text(),
                  kelvo::resources::LoadText(resources::kTextSavingFirst));
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    });
    poll.start(10);
    MessageBoxRecorder boxes;
    w.Click(MainId::Restore);
    EXPECT_TRUE(cancelOffered);
    ExpectBoxes(boxes.Shown(), {});
    const std::vector<FakeHandheldLink::JobRun> jobs = handheld.JobsRun();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].copyOnly);
    EXPECT_EQ(jobs[0].result, IDCANCEL);
    EXPECT_FALSE(
        QFileInfo::exists(QFileInfo(QString::fromStdString(jobs[0].safetyCopyPath)).path()));
    EXPECT_EQ(SafetyCopiesIn(w->AppFolder()), copiesBefore);
}

// A restore that fails on a real handheld, before or after the safety copy.
struct ServedFailureCase {
    std::string name;
    // Split at the spaces into arguments for "fault set": "proc.startfail 1000" becomes two. A
    // fault that contains a space within one argument cannot be written this way.
    QString fault;
    std::vector<ExpectedBox> boxes;
    bool sent;  // the file reached the handheld
};

void PrintTo(const ServedFailureCase& c, std::ostream* out) { *out << c.name; }

// Unlike the table above, this uses the backup made through the page and a served handheld, so the
// failure arises in the real transfer and not in a scripted answer.
class RestoreFailsOnAServedHandheld : public RestorePageTest,
                                      public ::testing::WithParamInterface<ServedFailureCase> {};

TEST_P(RestoreFailsOnAServedHandheld, ShowsItsBoxesAndSendsOnlyWhenItMay) {
    const ServedFailureCase& c = GetParam();
    ServedHandheld handheld;
    // Put in place before the handheld is served, so the very first attempt already runs into it.
    ASSERT_EQ(handheld.Run(QStringLiteral("fault"),
                           QStringList{QStringLiteral("set")} << c.fault.split(QLatin1Char(' '))),
              0);
    ASSERT_TRUE(handheld.Serve());
    WriteCatalogue({s_all});
    ShownMainWindow w;
    w.Click(MainId::RestorePageButton);
    MessageBoxRecorder boxes;
    w.Click(MainId::Restore);
    ExpectBoxes(boxes.Shown(), c.boxes);
    // Looks just at whether the file exists, not at its contents. A file that could not be written
    // whole still counts, so "SendFailed" expects true; with no safety copy there must be no file
    // at all.
    EXPECT_EQ(
        QFileInfo::exists(handheld.Folder() + QStringLiteral("/fs/Windows/RestoreContacts.cvs")),
        c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RestoreFailsOnAServedHandheld,
    ::testing::Values(
        // The agent cannot start: no safety copy, so nothing is
        // asked or sent.
        ServedFailureCase{
            "SafetyCopyFailed", QStringLiteral("proc.startfail 1000"), {kNotStarted}, false},
        // The file sent cannot be written whole: the job fails and says why.
        ServedFailureCase{"SendFailed",
                          QStringLiteral("fs.writefail:\\Windows\\RestoreContacts.cvs"),
                          {kConfirm, kJobFailed},
                          true}),
    [](const auto& param) { return param.param.name; });

// A byte flipped inside a text of a backup the page wrote passes the
// whole-file check; the page asks first, Yes or No with No the keyboard's
// answer, and No leaves the handheld and the data folder as they were.
TEST_F(RestorePageTest, AChangedBackupIsRestoredOnlyAfterYes) {
    ServedHandheld handheld({QStringLiteral("--contacts"), QStringLiteral("5"),
                             QStringLiteral("--sim-entries"), QStringLiteral("3")});
    ASSERT_TRUE(handheld.Serve());
    ASSERT_FALSE(MakeBackup(QStringLiteral("Changed"), true, true).isEmpty());
    ShownMainWindow w;
    const QString made = w->AppFolder() + QStringLiteral("Changed.cvs");
    QByteArray bytes = testing::ReadAll(made);
    const qsizetype at = bytes.indexOf(
        QByteArray(reinterpret_cast<const char*>(u"contact0001"), 22));  // UTF-16LE, as written
    ASSERT_GE(at, 0);
    bytes[at] = 'k';
    ASSERT_TRUE(testing::WriteAll(made, bytes));
    QString before;
    ASSERT_EQ(handheld.Run(QStringLiteral("contacts"),
                           {QStringLiteral("list"), QStringLiteral("--json")}, &before),
              0);
    const QStringList folder = QDir(w->AppFolder()).entryList(QDir::Files);

    w.Click(MainId::RestorePageButton);
    ASSERT_EQ(w->Restore().List()->count(), 1);
    {
        MessageBoxRecorder boxes({IDCANCEL});
        w.Click(MainId::Restore);
        ExpectBoxes(boxes.Shown(), {{resources::kTextInvalidFileCaption, Warning, kMadeLine,
                                     resources::kTextYes, true}});
        ASSERT_EQ(boxes.Shown().size(), 1u);
        const ShownMessageBox& question = boxes.Shown()[0];
        EXPECT_TRUE(question.lines[0].startsWith(
            QStringLiteral("Changed.cvs has changed since it was written on ")))
            << question.lines[0].toStdString();
        EXPECT_EQ(question.lines[1], kelvo::resources::LoadText(resources::kTextRestoreAnyway));
        EXPECT_EQ(question.cancelText, kelvo::resources::LoadText(resources::kTextNo));
        EXPECT_TRUE(question.cancelFocused);
    }
    QString after;
    ASSERT_EQ(handheld.Run(QStringLiteral("contacts"),
                           {QStringLiteral("list"), QStringLiteral("--json")}, &after),
              0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(QDir(w->AppFolder()).entryList(QDir::Files), folder);  // no safety copy

    MessageBoxRecorder boxes({IDOK, IDOK, IDOK});
    w.Click(MainId::Restore);
    ExpectBoxes(boxes.Shown(), {{resources::kTextInvalidFileCaption, Warning, kMadeLine,
                                 resources::kTextYes, true},
                                kConfirm,
                                kComplete});
    // What the handheld holds comes from the copy taken before the question.
    EXPECT_EQ(boxes.Shown()[1].lines[0],
              QStringLiteral("The handheld holds 5 contacts and 3 SIM entries. Replace them with "
                             "the 5 contacts and 3 SIM entries of Changed?"));
    ASSERT_EQ(handheld.Run(QStringLiteral("contacts"),
                           {QStringLiteral("list"), QStringLiteral("--json")}, &after),
              0);
    EXPECT_TRUE(after.contains(QStringLiteral("kontact0001@example.com")));
}

// While the question is open the handheld stays the window's: a job of
// another program is refused as busy and changes nothing, so the copy the
// question counted holds everything the restore replaces; either answer
// gives the handheld up.
TEST_F(RestorePageTest, NoOtherProgramChangesTheHandheldWhileTheQuestionIsOpen) {
    ServedHandheld handheld({QStringLiteral("--contacts"), QStringLiteral("5"),
                             QStringLiteral("--sim-entries"), QStringLiteral("3")});
    ASSERT_TRUE(handheld.Serve());
    WriteCatalogue({s_all});
    ShownMainWindow w;
    w.Click(MainId::RestorePageButton);
    const auto holdings = [&handheld] {
        QString list;
        EXPECT_EQ(handheld.Run(QStringLiteral("contacts"),
                               {QStringLiteral("list"), QStringLiteral("--json")}, &list),
                  0);
        return list;
    };
    const auto kelvo = [](std::vector<std::string> args) {
        args.insert(args.begin(), KELVO_PATH);
        return kelvo::testing::RunProgram(args);
    };
    for (const int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer == IDOK ? "yes" : "no");
        const QString before = holdings();
        kelvo::testing::ProgramRun other;
        QString meanwhile;
        std::vector<ShownMessageBox> shown;
        {
            const ScopedMessageBoxAnswerer answerer([&](CSkinMessageBox& box) {
                shown.push_back(DescribeMessageBox(box));
                if (shown.size() > 1) return IDOK;
                other = kelvo({"restore", "--yes", "--no-safety-copy", s_all.toStdString()});
                meanwhile = holdings();
                return answer;
            });
            w.Click(MainId::Restore);
        }
        ExpectBoxes(shown, answer == IDOK ? std::vector<ExpectedBox>{kConfirm, kComplete}
                                          : std::vector<ExpectedBox>{kConfirm});
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(shown[0].lines[0].startsWith(
            QStringLiteral("The handheld holds 5 contacts and 3 SIM entries.")))
            << shown[0].lines[0].toStdString();
        EXPECT_EQ(other.exitCode, 4) << other.err;
        EXPECT_EQ(meanwhile, before);
        if (answer == IDOK) {
            EXPECT_NE(holdings(), before);
        } else {
            EXPECT_EQ(holdings(), before);
        }
        const QTemporaryDir next;
        const kelvo::testing::ProgramRun backup = kelvo(
            {"backup", "--device", (next.path() + QStringLiteral("/next.cvs")).toStdString()});
        EXPECT_EQ(backup.exitCode, 0) << backup.err;
    }
}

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
    EXPECT_EQ(asked.filter, QStringLiteral("Backup files and vCards (*.cvs *.vcf)"));
    EXPECT_TRUE(asked.defaultSuffix.isEmpty());

    QListWidget* list = w->Restore().List();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("mine"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("mine(1)"));
    // The two look alike; their tooltips say which folder each is in.
    EXPECT_EQ(list->item(0)->toolTip(), second);
    EXPECT_EQ(list->item(1)->toolTip(), first);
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
    QListWidget* list = w->Restore().List();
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
    ASSERT_EQ(w->Restore().Catalogue().size(), 2u);
    EXPECT_EQ(w->Restore().Catalogue().front().path, older);
    EXPECT_TRUE(w->Button(MainId::Restore)->isEnabled());
}

}  // namespace
}  // namespace kelvo::app

int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
