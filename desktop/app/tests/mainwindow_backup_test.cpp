// The backup page driven through the real window: a whole backup into the
// catalogue against a served emulated handheld and the real agent, and the
// rows of the page's failure table against a fake link.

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
#include <ostream>
#include <string>

#include "CMainDialog.h"
#include "MainDialogFileDialogs.h"
#include "fake_handheld_link.h"
#include "mainwindow_test_support.h"

namespace kelvo::app {
namespace {

using kelvo::base::IDCANCEL;
using kelvo::base::IDOK;
using namespace testing;

// These boxes are shared by the tests below. The last value is true just for the overwrite box,
// the one of the three that the user can decline with Cancel; the other two only inform.
const ExpectedBox kComplete{resources::kTextBackupCompleteCaption, Information,
                            resources::kTextBackupCompleteLine, resources::kTextOk, false};
// Its line names the file.
const ExpectedBox kOverwrite{resources::kTextOverwriteCaption, Warning, kMadeLine,
                             resources::kTextOverwriteButton, true};
const ExpectedBox kCreateFail{resources::kTextCreateFailCaption, Warning,
                              resources::kTextCreateFailLine, resources::kTextOk, false};

// Types the name as key events, so the edit emits textEdited, which setText() would not do.
// Selecting all and pressing Delete first makes the result the given name alone, whatever the edit
// held before.
void SetName(app::CMainDialog& w, const QString& name) {
    QLineEdit* edit = w.Edit(MainId::NameEdit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, name);
}

// A click toggles a box, so it is sent only where the present state differs from the wanted one. A
// box that is checked and wanted checked gets no click; clicking it anyway would clear it.
void SetChecks(app::CMainDialog& w, bool device, bool sim) {
    for (const auto& [id, wanted] :
         {std::pair{MainId::DeviceCheck, device}, std::pair{MainId::SimCheck, sim}}) {
        QCheckBox* box = w.CheckBox(id);
        if (box->isChecked() != wanted) {
            QTest::mouseClick(box, Qt::LeftButton);
        }
    }
}

// Hidden files are listed too, so a leftover with a leading dot also counts as something left
// behind. A folder that does not exist gives an empty list, so a backup refused before the folder
// was made passes as well.
QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// hasSelectedText() is needed beside the comparison: in an empty edit the selection and the text
// are both empty and would compare equal with nothing selected.
bool NameIsSelectedForRetyping(app::CMainDialog& w) {
    QLineEdit* edit = w.Edit(MainId::NameEdit);
    return edit->hasSelectedText() && edit->selectedText() == edit->text() &&
           w.focusWidget() == edit;  // the window's focus, whether or not it is active now
}

class BackupPageTest : public ::testing::Test {
protected:
    // Runs before a test makes its window. The tests count catalogue entries and files exactly, so
    // an entry or a file left by an earlier test would make them fail.
    void SetUp() override {
        testing::ClearCatalogueProfile();
        QDir(DataFolder()).removeRecursively();
    }
    // SetUp has no window to ask yet, so the path is put together here, while the tests take it
    // from AppFolder(). The two have to name the same folder, or files of one test would still be
    // there in the next.
    static QString DataFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Kelvo Assistant/");
    }
};

// The contact is given a text of 7840 characters, which is more than a backup file holds. The
// backup still completes, and its box gains a second line that names the contact, last name first,
// with the number of its texts that were cut.
TEST_F(BackupPageTest, TheCompleteBoxSaysWhoseTextsTheBackupCut) {
    ServedHandheld handheld(QStringList{});  // no demo contacts: ours alone
    ASSERT_TRUE(handheld.Serve());
    ASSERT_EQ(handheld.Run(QStringLiteral("contacts"),
                           {QStringLiteral("add"), QStringLiteral("FirstName=Zed"),
                            QStringLiteral("LastName=Long"),
                            QStringLiteral("Body=") + QString(7840, QLatin1Char('n'))}),
              0);
    ShownMainWindow w;
    SetName(*w, QStringLiteral("Long"));
    SetChecks(*w, true, false);
    // The recorder has to stand before the click, because the boxes open and are answered while
    // Click() is still running.
    MessageBoxRecorder boxes;
    w.Click(MainId::Backup);
    const auto shown = boxes.Shown();
    ExpectBoxes(shown, {kComplete});
    // This and the next check are assertions that end the test, because the lines after them index
    // into the boxes and their lines.
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_GE(shown[0].lines.size(), 2);
    EXPECT_EQ(shown[0].lines[1],
              QStringLiteral("1 text was longer than a backup file holds and was cut. Texts "
                             "cut, by contact: Long, Zed (1)"));
}

// One window goes through three backups under the same name: a new file, an overwrite that is
// declined and an overwrite that is agreed to. Each part builds on the file and the catalogue
// entry left by the one before.
TEST_F(BackupPageTest, WholeBackupEndsInTheCatalogueAndTheRestoreList) {
    ServedHandheld handheld;
    ASSERT_TRUE(handheld.Serve());
    ShownMainWindow w;
    SetName(*w, QStringLiteral("Weekly"));
    SetChecks(*w, true, true);
    {
        // Each backup has its recorder in a block of its own, so one recorder is gone before the
        // next is made and its list holds just the boxes of that click.
        MessageBoxRecorder boxes;
        w.Click(MainId::Backup);
        ExpectBoxes(boxes.Shown(), {kComplete});
    }
    const QString target = w->AppFolder() + QStringLiteral("Weekly.cvs");
    ASSERT_TRUE(QFileInfo(target).isFile());
    // A file that was created but got no contents, or hardly any, does not pass.
    EXPECT_GT(QFileInfo(target).size(), 4);

    ASSERT_EQ(w->Restore().Catalogue().size(), 1u);
    EXPECT_EQ(w->Restore().Catalogue().front().path, target);
    QListWidget* list = w->Restore().List();
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Weekly"));
    // The new line comes up selected, and Restore is enabled with it, so the user could restore at
    // once without picking the file.
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_TRUE(w->Button(MainId::Restore)->isEnabled());
    // Saved at once: a later run finds it.
    QSettings profile(QStringLiteral("Brumfel"), QStringLiteral("KelvoAssistant"));
    // The profile is read while the window is still open, so the values cannot come from something
    // saved on closing. Entries are numbered from 0: with a Count of 1 the file is File0.
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/Count")).toInt(), 1);
    EXPECT_EQ(profile.value(QStringLiteral("RestoreFiles/File0")).toString(), target);
    // Name and location stay as they were.
    EXPECT_EQ(w->Edit(MainId::NameEdit)->text(), QStringLiteral("Weekly"));
    EXPECT_EQ(w->Edit(MainId::LocationEdit)->text(), w->AppFolder());

    // The same name again meets the overwrite question; Cancel leaves the
    // file whole and the name selected for retyping.
    const QByteArray before = [&] {
        // If the file cannot be opened this gives an empty array. The later comparison with the
        // real contents, more than 4 bytes, then fails instead of passing by accident.
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        MessageBoxRecorder boxes({IDCANCEL});
        w.Click(MainId::Backup);
        // Only the question is shown. A complete box after it would mean that the backup ran in
        // spite of Cancel.
        ExpectBoxes(boxes.Shown(), {kOverwrite});
        // "Weekly.cvs already exists...": the file by name, Cancel on Enter.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(
            boxes.Shown()[0].lines[0],
            resources::LoadText(resources::kTextOverwriteNamed).arg(QStringLiteral("Weekly.cvs")));
        EXPECT_TRUE(boxes.Shown()[0].cancelFocused);
        EXPECT_EQ(boxes.Shown()[0].cancelText, resources::LoadText(resources::kTextCancel));
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_TRUE(NameIsSelectedForRetyping(*w));

    // "Overwrite": the job replaces it, and the catalogue still holds it once.
    {
        MessageBoxRecorder boxes({IDOK});
        w.Click(MainId::Backup);
        // One answer is given for two boxes: IDOK goes to the overwrite question, which comes
        // first, and the complete box follows once the job is done.
        ExpectBoxes(boxes.Shown(), {kOverwrite, kComplete});
    }
    // The path is already in the catalogue, so the second backup must not add it again, neither
    // there nor as a second line of the list.
    EXPECT_EQ(w->Restore().Catalogue().size(), 1u);
    EXPECT_EQ(list->count(), 1);
}

// One row of the backup page's failure table.
struct BackupRow {
    // The rows set these members by name, and C++ wants such initialisers in the order of
    // declaration, so moving a member here breaks the table. The defaults describe a backup that
    // can run, with the handheld present and only its device part wanted; a row states what
    // differs.
    std::string name = {};
    bool handheldPresent = true;
    bool busy = false;  // another program holds every session of the handheld
    QString fileName = QStringLiteral("Row");
    bool device = true;
    bool sim = false;
    // Matters only when sim is set. What follows then depends on device: with the SIM alone there
    // is nothing left to back up and the page refuses, with both it asks whether to go on.
    bool simUsable = true;
    // Replies to the boxes in the order they open; empty for rows whose boxes leave no choice.
    std::deque<int> answers = {};
    std::vector<ExpectedBox> boxes = {};
    bool fileMade = false;  // the job ran, and its file stands at the target afterwards
    bool nameSelected = false;
};

// GoogleTest finds this overload by the type's namespace and prints the row's name in a failure
// message, where it would otherwise dump the bytes of the struct.
void PrintTo(const BackupRow& row, std::ostream* out) { *out << row.name; }

class BackupFailureTable : public BackupPageTest,
                           public ::testing::WithParamInterface<BackupRow> {};

// Each row takes the same path: set up the fake, fill in the page, click once, then compare boxes,
// files, selection and jobs. fileMade steers several checks together, since a file at the target,
// a catalogue entry and a job run belong together.
TEST_P(BackupFailureTable, ShowsItsBoxesAndRunsTheJobOnlyWhenItMay) {
    const BackupRow& row = GetParam();
    FakeHandheldLink handheld;
    handheld.answers.present = row.handheldPresent;
    handheld.answers.busy = row.busy;
    handheld.answers.simUsable = row.simUsable;
    ShownMainWindow w(handheld);
    SetName(*w, row.fileName);
    SetChecks(*w, row.device, row.sim);
    {
        MessageBoxRecorder boxes(row.answers);
        w.Click(MainId::Backup);
        ExpectBoxes(boxes.Shown(), row.boxes);
    }
    // The target is fixed to the default name. A row that expects a file therefore has to keep
    // fileName as "Row"; the rows with other names expect no file at all.
    const QString target = w->AppFolder() + QStringLiteral("Row.cvs");
    EXPECT_EQ(QFileInfo::exists(target), row.fileMade);
    if (!row.fileMade) {
        // The whole folder is looked at and not just the target, because a row with another file
        // name could leave something under that name.
        EXPECT_EQ(FilesIn(w->AppFolder()), QStringList())
            << "the creation test leaves nothing behind";
        EXPECT_TRUE(w->Restore().Catalogue().empty());
    }
    EXPECT_EQ(NameIsSelectedForRetyping(*w), row.nameSelected);
    const std::vector<FakeHandheldLink::JobRun> jobs = handheld.JobsRun();
    // Without an expected file no job may have started at all. The assertion also guards the
    // access to jobs[0] below.
    ASSERT_EQ(jobs.size(), row.fileMade ? 1u : 0u);
    if (row.fileMade) {
        EXPECT_EQ(jobs[0].inputs.mode, link::JobMode::Backup);
        EXPECT_EQ(jobs[0].askedFor, link::JobMode::Backup);
        EXPECT_EQ(jobs[0].inputs.targetPath, target.toStdString());
        EXPECT_EQ(jobs[0].inputs.device, row.device);
        // In the row BothWithoutSimGoesOn sim is true and the SIM is not usable, yet the job is
        // still expected to get sim as true: agreeing to go on does not clear the request.
        EXPECT_EQ(jobs[0].inputs.sim, row.sim);
    }
}

// The last argument makes each row's name part of the test name, so names have to be unique and
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, BackupFailureTable,
    ::testing::Values(
        BackupRow{.name = "NoHandheld", .handheldPresent = false, .boxes = {kNoDevice}},
        // Busy, not missing: "Not Completed", as a job
        // refused for another one is told.
        BackupRow{.name = "EverySessionTaken", .busy = true, .boxes = {kJobFailed}},
        BackupRow{.name = "NameWithSlash",
                  .fileName = QStringLiteral("a/b"),
                  .boxes = {kCreateFail},
                  .nameSelected = true},
        BackupRow{.name = "NameWithBackslash",
                  .fileName = QStringLiteral("a\\b"),
                  .boxes = {kCreateFail},
                  .nameSelected = true},
        // Longer than a file name may be: said, never cut.
        BackupRow{.name = "NameLongerThanAFileNameMayBe",
                  .fileName = QString(300, QLatin1Char('n')),
                  .boxes = {kCreateFail},
                  .nameSelected = true},
        BackupRow{.name = "SimOnlyWithoutSim",
                  .device = false,
                  .sim = true,
                  .simUsable = false,
                  .boxes = {kSimAlone}},
        BackupRow{.name = "BothWithoutSimCancelled",
                  .sim = true,
                  .simUsable = false,
                  .answers = {IDCANCEL},
                  .boxes = {kSimWithCancel}},
        BackupRow{.name = "BothWithoutSimGoesOn",
                  .sim = true,
                  .simUsable = false,
                  .answers = {IDOK},
                  .boxes = {kSimWithCancel, kComplete},
                  .fileMade = true}),
    [](const auto& param) { return param.param.name; });

// A job that fails at any of its steps keeps nothing; the no-device box
// follows when the handheld went with the job, a box naming the failure
// when the job named one.
struct FailedJobCase {
    std::string name;
    // Counted from 1. A job that fails at step 3 has finished two, which is why the test expects
    // stepsDone to be failAtStep - 1.
    int failAtStep;
    bool handheldGone;
    // Empty means that the window shows no box at all: the handheld is still there and the job
    // named no failure.
    std::vector<ExpectedBox> boxes;
    link::JobOutcome failure = {};  // what the job says went wrong
};

void PrintTo(const FailedJobCase& c, std::ostream* out) { *out << c.name; }

class BackupJobFails : public BackupPageTest,
                       public ::testing::WithParamInterface<FailedJobCase> {};

// The page is left with its starting name and checks. After the failed job the page looks for the
// handheld again, and a missing handheld outranks a named failure: NamedFailureHandheldGone
// expects the no-device box alone.
TEST_P(BackupJobFails, KeepsNothingAndSaysSoOnlyWhenTheHandheldWent) {
    const FailedJobCase& c = GetParam();
    FakeHandheldLink handheld;
    handheld.answers.failAtStep = c.failAtStep;
    handheld.answers.goneWhenJobFails = c.handheldGone;
    handheld.answers.failure = c.failure;
    ShownMainWindow w(handheld);
    MessageBoxRecorder boxes;
    w.Click(MainId::Backup);
    ExpectBoxes(boxes.Shown(), c.boxes);
    const std::vector<FakeHandheldLink::JobRun> jobs = handheld.JobsRun();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].stepsDone, c.failAtStep - 1);
    EXPECT_EQ(jobs[0].result, IDCANCEL);
    EXPECT_TRUE(w->Restore().Catalogue().empty());
    EXPECT_EQ(w->Restore().List()->count(), 0);
    // Asked once before the job and once after it failed.
    EXPECT_EQ(handheld.asked.connects, 2);
}

// The cases cover the first, a middle and the last step, because a failure at the very end must
// leave as little in the catalogue as one at the start. The two named cases differ only in whether
// the handheld is still there.
INSTANTIATE_TEST_SUITE_P(
    Steps, BackupJobFails,
    ::testing::Values(FailedJobCase{"FirstStepHandheldStillThere", 1, false, {}},
                      FailedJobCase{
                          "LastStepHandheldStillThere", FakeHandheldLink::kJobSteps, false, {}},
                      FailedJobCase{"FirstStepHandheldGone", 1, true, {kNoDevice}},
                      FailedJobCase{"ThirdStepHandheldGone", 3, true, {kNoDevice}},
                      FailedJobCase{"NamedFailureHandheldStillThere",
                                    2,
                                    false,
                                    {kJobFailed},
                                    link::JobOutcome::Of(link::JobFailure::AgentStopped)},
                      FailedJobCase{"NamedFailureHandheldGone",
                                    2,
                                    true,
                                    {kNoDevice},
                                    link::JobOutcome::Of(link::JobFailure::AgentStopped)}),
    [](const auto& param) { return param.param.name; });

// The agent cannot be started on a real handheld: the job fails and says so.
// Nobody is asked to replace a file for a backup that cannot happen: with
// no handheld the one box says so, and the old file stays as it was.
TEST_F(BackupPageTest, TheOverwriteQuestionComesOnlyOnceTheHandheldIsFound) {
    FakeHandheldLink handheld;
    handheld.answers.present = false;
    ShownMainWindow w(handheld);
    SetName(*w, QStringLiteral("Taken"));
    const QString target = w->AppFolder() + QStringLiteral("Taken.cvs");
    // SetUp removed the data folder, so it has to be made again before the old file can be written
    // into it.
    QDir().mkpath(w->AppFolder());
    ASSERT_TRUE(WriteAll(target, "old"));
    {
        MessageBoxRecorder boxes;
        w.Click(MainId::Backup);
        ExpectBoxes(boxes.Shown(), {kNoDevice});
    }
    EXPECT_EQ(ReadAll(target), QByteArray("old"));
    // The fake is changed under the open window, so the second click must look for the handheld
    // afresh and not rely on what the first one found.
    handheld.answers.present = true;
    {
        MessageBoxRecorder boxes({IDCANCEL});
        w.Click(MainId::Backup);
        ExpectBoxes(boxes.Shown(), {kOverwrite});
    }
    EXPECT_EQ(ReadAll(target), QByteArray("old"));
    // Neither click got as far as a job: the first ended at the missing handheld, the second at
    // Cancel.
    EXPECT_TRUE(handheld.JobsRun().empty());
}

TEST_F(BackupPageTest, FailedJobWithTheHandheldStillThereSaysWhy) {
    ServedHandheld handheld;
    ASSERT_TRUE(handheld.Serve());
    // The fault has to be set on the served handheld before the click. The handheld stays
    // reachable, so the page finds it and the failure appears only when the job is under way.
    ASSERT_EQ(handheld.Run(QStringLiteral("fault"),
                           {QStringLiteral("set"), QStringLiteral("proc.startfail"),
                            QStringLiteral("1000")}),
              0);
    ShownMainWindow w;
    MessageBoxRecorder boxes;
    w.Click(MainId::Backup);
    // A box of its own names the failure instead of the window going silent.
    const std::vector<ShownMessageBox> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, resources::LoadText(resources::kTextNotCompletedCaption));
    // The sentence is spelled out here instead of being loaded from the resources, so a change of
    // its wording fails the test.
    EXPECT_EQ(shown[0].lines[0], QStringLiteral("The handheld did not carry out the job."));
    EXPECT_FALSE(shown[0].cancelShown);
    EXPECT_TRUE(w->Restore().Catalogue().empty());
}

TEST_F(BackupPageTest, ChooserSplitsTheChosenFileIntoLocationAndName) {
    ShownMainWindow w;
    SetName(*w, QStringLiteral("report"));
    FileDialogRequest asked;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    // The answerer works for as long as it lives and its lambda writes to asked and mode by
    // reference, so both are declared before it and outlive it.
    const ScopedFileDialogAnswerer answerer(
        [&](const FileDialogRequest& request, QFileDialog& dialog) {
            asked = request;
            mode = dialog.acceptMode();
            EXPECT_TRUE(dialog.isVisible());
            // The suffix is in capitals on purpose. The path has to split into "/srv/Backups/",
            // with its closing slash, and "Mine", with the suffix dropped whatever its case.
            return FileDialogResult(QStringList{QStringLiteral("/srv/Backups/Mine.CVS")});
        });
    w.Click(MainId::Change);
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_EQ(asked.initialName, QStringLiteral("report.cvs"));
    EXPECT_EQ(asked.initialFolder, w->AppFolder());
    EXPECT_EQ(asked.filter, QStringLiteral("*.cvs"));
    EXPECT_EQ(asked.defaultSuffix, QStringLiteral("cvs"));
    EXPECT_EQ(w->Edit(MainId::LocationEdit)->text(), QStringLiteral("/srv/Backups/"));
    EXPECT_EQ(w->Edit(MainId::NameEdit)->text(), QStringLiteral("Mine"));
    // The page's own values are checked beside the edits, so that the text on show and the
    // location and name the page reports cannot drift apart.
    EXPECT_EQ(w->Backup().Location(), QStringLiteral("/srv/Backups/"));
    EXPECT_EQ(w->Backup().Name(), QStringLiteral("Mine"));
    EXPECT_TRUE(w->Button(MainId::Backup)->isEnabled());
}

TEST_F(BackupPageTest, CancelledChooserChangesNothing) {
    ShownMainWindow w;
    const QString name = w->Edit(MainId::NameEdit)->text();
    // An empty result stands for a chooser that was cancelled; the page must not take it for an
    // empty path and clear its edits.
    const ScopedFileDialogAnswerer answerer(
        [](const FileDialogRequest&, QFileDialog&) { return FileDialogResult(); });
    w.Click(MainId::Change);
    EXPECT_EQ(w->Edit(MainId::NameEdit)->text(), name);
    EXPECT_EQ(w->Edit(MainId::LocationEdit)->text(), w->AppFolder());
}

}  // namespace
}  // namespace kelvo::app

// The program brings its own main, so it must not be linked with GoogleTest's as well. The
// runner's result becomes the exit code.
int main(int argc, char** argv) { return kelvo::app::testing::RunMainWindowTests(argc, argv); }
