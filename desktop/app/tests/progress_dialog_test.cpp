// The progress dialog with small fake jobs on its worker: bar hand-over,
// end requests, Cancel with its grace, a worker that outlives the dialog,
// both layouts and the animation.

#include <kelvo/base/dialog_result.h>
#include <kelvo/link/job_progress.h>
#include <kelvo/resources/Texts.h>
#include <kelvo/skin/CSkinButton.h>

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "CProgressDialog.h"
#include "dialog_test_support.h"

using kelvo::base::IDCANCEL;
using kelvo::base::IDOK;
using kelvo::link::JobFunction;
using kelvo::link::JobMode;
using kelvo::link::JobProgress;
namespace resources = kelvo::resources;

namespace kelvo::link {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// that declares JobMode. From the anonymous namespace below it would not be found for a parameter
// of that type.
void PrintTo(JobMode mode, std::ostream* os) {
    *os << (mode == JobMode::Backup ? "Backup" : "Restore");
}
}  // namespace kelvo::link

namespace {

using kelvo::app::testing::SaveGrab;
using kelvo::app::testing::WaitUntil;

// A gate a fake job waits at until the test opens it. Shared, so a job that
// outlives its test scope still finds it.
class Gate {
public:
    // The flag stays true once set, so a job that reaches Wait after Open passes straight through,
    // and one call frees several workers held at the same gate.
    void Open() {
        {
            const std::lock_guard lock(m_mutex);
            m_bOpen = true;
        }
        // The inner block has released the mutex by now, so a woken worker can take it at once.
        // All waiters are woken because LayoutOfBothModes holds two jobs at one gate.
        m_cv.notify_all();
    }
    void Wait() {
        std::unique_lock lock(m_mutex);
        // The predicate covers both a spurious wake-up and an Open that came before this call. A
        // bare wait would sleep on forever in the second case.
        m_cv.wait(lock, [this] { return m_bOpen; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bOpen = false;
};

// What a fake job saw and did, shared with the worker.
struct JobLog {
    // The flags are atomic because the window thread polls them while the worker is still writing.
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    std::atomic<bool> returned{false};
    // This one has no lock. The worker fills it before it ends the dialog, and the test reads it
    // after the modal run has returned and the worker is joined.
    kelvo::link::JobInputs inputs;
};

// Backs up until cancelled, then (too late) reports success.
JobFunction UntilCancelled(std::shared_ptr<JobLog> log) {
    // The log is captured by value, so the job shares its ownership and can still write to it when
    // the test has moved on.
    return [log](JobProgress& progress) {
        log->started = true;
        progress.SetBarPos(40);
        // Nothing but the cancel flag ends this loop, so a test using this job has to cancel it,
        // by the button, by destroying the dialog or through Progress().
        while (!progress.IsCancelled()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        log->sawCancel = true;
        // These late reports differ from what came before, 100 against 40 and IDOK against
        // IDCANCEL, so a test can tell whether one of them got through.
        progress.SetBarPos(100);
        progress.EndDialog(IDOK);
        // Set last, so true means that both late calls have come back and not just that the cancel
        // was noticed.
        log->returned = true;
    };
}

// Counts the frames that are not hidden themselves, as isVisibleTo leaves the state of the dialog
// out of it. The tests expect 0 before the first animation tick and 1 after it.
int VisibleFrames(const kelvo::app::CProgressDialog& dialog) {
    int visible = 0;
    for (int i = 0; i < 7; ++i) {
        visible += dialog.Frame(i)->isVisibleTo(&dialog) ? 1 : 0;
    }
    return visible;
}

class ProgressDialogTest : public ::testing::Test {
protected:
    // Runs for the derived parameterised suites too, as they inherit it. Without the string table,
    // a comparison such as the one of the Cancel text could pass with two empty strings.
    static void SetUpTestSuite() {
        ASSERT_FALSE(kelvo::resources::LoadText(resources::kTextBackingUpTo).isEmpty())
            << "the program's string table is missing";
        ASSERT_FALSE(kelvo::resources::LoadBitmapImage(217).isNull())
            << "the skin bitmaps are missing";
    }

    // Shows the dialog of a restore running `job` and waits until it started.
    static void StartRestore(kelvo::app::CProgressDialog& dialog, const JobFunction& job,
                             const JobLog& log) {
        dialog.Setup(kelvo::resources::LoadText(resources::kTextRestoreProgressTitle),
                     JobMode::Restore, {}, QStringLiteral("/tmp/a.cvs"), true, true);
        dialog.SetJob(job);
        dialog.show();
        // The log must be the one the job writes to, or this wait can only time out. WaitUntil is
        // also what lets a test go on without a modal loop.
        EXPECT_TRUE(WaitUntil([&] { return log.started.load(); }));
    }
};

// One pairing of a job's mode with the result its job hands to EndDialog, which is also what
// DoModal must return.
struct ResultCase {
    JobMode mode;
    int result;
};

void PrintTo(const ResultCase& c, std::ostream* os) {
    kelvo::link::PrintTo(c.mode, os);
    *os << (c.result == IDOK ? " IDOK" : c.result == IDCANCEL ? " IDCANCEL" : " other");
}

class ProgressDialogResults : public ProgressDialogTest,
                              public ::testing::WithParamInterface<ResultCase> {};

// Follows values both ways: what Setup was given must reach the job through Inputs(), and what the
// job reports must be readable from the dialog after the modal run.
TEST_P(ProgressDialogResults, JobResultBecomesModalResult) {
    const int mode = static_cast<int>(GetParam().mode);
    const int result = GetParam().result;
    auto log = std::make_shared<JobLog>();
    const JobFunction job = [log, result](JobProgress& progress) {
        // Copied before EndDialog, so the copy is complete by the time the dialog can close.
        log->inputs = progress.Inputs();
        progress.SetItems(3, 7);
        progress.SetBarPos(42);
        progress.EndDialog(result);
        log->returned = true;
    };
    kelvo::app::CProgressDialog dialog;
    dialog.Setup(QStringLiteral("Working"), static_cast<JobMode>(mode),
                 QStringLiteral("Contacts.cvs"),
                 QStringLiteral("/tmp/Kelvo Assistant/Contacts.cvs"), true, false);
    dialog.SetJob(job);
    EXPECT_EQ(dialog.DoModal(), result);
    // The worker is joined by the time the modal run returns.
    EXPECT_TRUE(log->returned.load());
    EXPECT_EQ(static_cast<int>(log->inputs.mode), mode);
    EXPECT_TRUE(log->inputs.displayName == u"Contacts.cvs");
    QCOMPARE(QString::fromStdString(log->inputs.targetPath.string()),
             QStringLiteral("/tmp/Kelvo Assistant/Contacts.cvs"));
    EXPECT_TRUE(log->inputs.device);
    EXPECT_FALSE(log->inputs.sim);
    // The item numbers set by the worker outlast the end of the job: SetItems(3, 7) reads back as
    // current 3 of total 7.
    EXPECT_EQ(dialog.CurrentItem(), 3);
    EXPECT_EQ(dialog.TotalItem(), 7);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Working"));
}

// Bar positions arrive on the window thread, held inside 0..100.
TEST_F(ProgressDialogTest, BarFollowsTheJob) {
    // A handshake between the two threads: the job writes 1 and 3 when it has sent a position, the
    // test writes 2 and 4 when it has seen it. Without it the job could send -4 before the window
    // side had looked for the 100.
    auto step = std::make_shared<std::atomic<int>>(0);
    auto gate = std::make_shared<Gate>();
    const JobFunction job([step, gate](JobProgress& progress) {
        // Also gives up on cancel, so a dialog destroyed halfway through a failing run does not
        // leave the worker polling for a step that will not come.
        const auto waitFor = [&progress, step](int wanted) {
            while (!progress.IsCancelled() && *step != wanted) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        };
        progress.SetBarPos(30);
        // Holds the bar at 30 until the window side has read it there.
        gate->Wait();
        progress.SetBarPos(150);
        *step = 1;
        waitFor(2);
        progress.SetBarPos(-4);
        *step = 3;
        waitFor(4);
        progress.EndDialog(IDOK);
    });
    kelvo::app::CProgressDialog dialog;
    dialog.Setup(kelvo::resources::LoadText(resources::kTextBackupProgressTitle), JobMode::Backup,
                 QStringLiteral("a.cvs"), QStringLiteral("/tmp/a.cvs"), true, true);
    dialog.SetJob(job);
    dialog.show();
    EXPECT_EQ(dialog.Bar()->minimum(), 0);
    EXPECT_EQ(dialog.Bar()->maximum(), 100);
    EXPECT_TRUE(WaitUntil([&] { return dialog.Bar()->value() == 30; }));
    gate->Open();
    EXPECT_TRUE(WaitUntil([&] { return step->load() == 1; }));
    // The job sent 150, which is held at the maximum of 100.
    EXPECT_TRUE(WaitUntil([&] { return dialog.Bar()->value() == 100; }));
    *step = 2;
    EXPECT_TRUE(WaitUntil([&] { return step->load() == 3; }));
    // The job sent -4, which is held at 0. The bar stood at 100 before, so a 0 here must come from
    // this hand-over and cannot be left from the start.
    EXPECT_TRUE(WaitUntil([&] { return dialog.Bar()->value() == 0; }));
    *step = 4;
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), IDOK);
}

// Cancel wins even though the job reports success while it is waited for.
TEST_F(ProgressDialogTest, CancelEndsWithCancelAndStopsTheJob) {
    auto log = std::make_shared<JobLog>();
    const JobFunction job(UntilCancelled(log));
    kelvo::app::CProgressDialog dialog;
    dialog.Setup(kelvo::resources::LoadText(resources::kTextBackupProgressTitle), JobMode::Backup,
                 QStringLiteral("a.cvs"), QStringLiteral("/tmp/a.cvs"), true, false);
    dialog.SetJob(job);
    // DoModal blocks this function in an event loop of its own, so the click has to come from a
    // timer that fires inside that loop.
    QTimer clicker;
    clicker.setInterval(10);
    QObject::connect(&clicker, &QTimer::timeout, &dialog, [&dialog, &clicker, log] {
        // Waiting for 40 makes sure the first position has been delivered before the cancel. The
        // check at the end, that the bar still shows 40, depends on that.
        if (log->started && dialog.Bar()->value() == 40) {
            // Stopped before the click, because the click runs the whole cancel handling and no
            // second one may follow from this timer.
            clicker.stop();
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        }
    });
    clicker.start();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.IsCancelRequested());
    EXPECT_TRUE(log->sawCancel.load());
    // Its bar position and end request, handed over during the wait, were
    // not waited for and change nothing now.
    EXPECT_TRUE(log->returned.load());
    // Runs the event loop for a while, so that a hand-over still queued for the window would be
    // delivered now and show in the two checks below.
    QTest::qWait(50);
    EXPECT_EQ(dialog.result(), IDCANCEL);
    EXPECT_EQ(dialog.Bar()->value(), 40);
}

// A job that ignores the cancel flag: the dialog closes after the grace,
// the worker is neither killed nor waited for, and what it does later
// reaches no window.
TEST_F(ProgressDialogTest, StuckWorkerOutlivesTheDialog) {
    auto log = std::make_shared<JobLog>();
    auto gate = std::make_shared<Gate>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    // A weak pointer watches the shared state without keeping it alive, so its expiry tells that
    // both the dialog and the worker have let go.
    std::weak_ptr<JobProgress> shared;
    {
        const JobFunction job([log, gate, finished](JobProgress& progress) {
            log->started = true;
            // This is what makes the job stuck: the gate knows nothing of the cancel flag, so no
            // cancel can end the wait.
            gate->Wait();
            log->sawCancel = progress.IsCancelled();
            progress.SetItems(9, 9);
            progress.SetBarPos(100);
            progress.EndDialog(IDOK);
            *finished = true;
        });
        auto dialog = std::make_unique<kelvo::app::CProgressDialog>();
        dialog->Setup(kelvo::resources::LoadText(resources::kTextBackupProgressTitle),
                      JobMode::Backup, QStringLiteral("a.cvs"), QStringLiteral("/tmp/a.cvs"), true,
                      false);
        dialog->SetJob(job);
        dialog->show();
        EXPECT_TRUE(WaitUntil([&] { return log->started.load(); }));
        // Taken while the dialog exists, as there is no other way to reach the state once it is
        // gone.
        shared = dialog->Progress();
        // The click is handled before this call returns, the grace included, so the checks below
        // need no further waiting.
        QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), IDCANCEL);
        EXPECT_FALSE(finished->load());
        // The gate is still shut here. A destructor that joined the worker without limit would
        // hang the test at this point.
        dialog.reset();
    }
    // The worker still runs and still holds its state.
    EXPECT_FALSE(finished->load());
    // With the dialog gone, the worker is what still owns the state. It needs it for the calls it
    // makes once the gate opens.
    EXPECT_FALSE(shared.expired());
    gate->Open();
    EXPECT_TRUE(WaitUntil([&] { return finished->load(); }));
    EXPECT_TRUE(log->sawCancel.load());
    // Polled rather than checked once, because the job sets finished while it still runs and the
    // worker gives up its share some time later.
    EXPECT_TRUE(WaitUntil([&] { return shared.expired(); }));
    QTest::qWait(50);  // anything it handed over would be delivered now
}

// Destroying a dialog whose job still runs asks the job to stop.
TEST_F(ProgressDialogTest, DestructionCancelsTheJob) {
    auto log = std::make_shared<JobLog>();
    const JobFunction job(UntilCancelled(log));
    {
        kelvo::app::CProgressDialog dialog;
        StartRestore(dialog, job, *log);
    }
    // Checked without waiting: the fake job looks at the flag about each 5 milliseconds, and the
    // destructor is expected to give it that time and return after it.
    EXPECT_TRUE(log->sawCancel.load());
    EXPECT_TRUE(log->returned.load());
}

// A job that returns without ending the dialog, or throws, has failed; the
// dialog does not wait for an end request that never comes.
TEST_F(ProgressDialogTest, JobThatForgetsToEndFails) {
    // Both ways of failing must give the same result, so one body serves them. The first round
    // returns quietly, the second throws.
    for (const bool throws : {false, true}) {
        const JobFunction job([throws](JobProgress& progress) {
            progress.SetBarPos(10);
            if (throws) {
                // An exception that leaves a thread's entry function ends the whole process, so
                // this round also shows that it is caught on the way.
                throw std::runtime_error("job failed");
            }
        });
        kelvo::app::CProgressDialog dialog;
        dialog.Setup(kelvo::resources::LoadText(resources::kTextBackupProgressTitle),
                     JobMode::Backup, QStringLiteral("a.cvs"), QStringLiteral("/tmp/a.cvs"), true,
                     true);
        dialog.SetJob(job);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << (throws ? "throws" : "returns");
    }
}

// With no SetJob call there is nobody to end the dialog, so DoModal must return IDCANCEL by itself
// instead of waiting.
TEST_F(ProgressDialogTest, WithoutAJobTheDialogFails) {
    kelvo::app::CProgressDialog dialog;
    dialog.Setup(kelvo::resources::LoadText(resources::kTextBackupProgressTitle), JobMode::Backup,
                 QStringLiteral("a.cvs"), QStringLiteral("/tmp/a.cvs"), true, true);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// Restore offers no way to cancel: no button, and Escape does nothing.
TEST_F(ProgressDialogTest, RestoreCannotBeCancelled) {
    auto log = std::make_shared<JobLog>();
    const JobFunction job(UntilCancelled(log));
    kelvo::app::CProgressDialog dialog;
    StartRestore(dialog, job, *log);
    EXPECT_FALSE(dialog.CancelButton()->isVisibleTo(&dialog));
    // QDialog by default rejects itself on Escape, so the dialog has to hold that back in this
    // mode.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::qWait(50);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.IsCancelRequested());
    // Sets the flag on the shared state and bypasses the dialog, so for the window no cancel was
    // requested. That is why the same fake job that gives IDCANCEL in the Cancel test gives IDOK
    // here.
    dialog.Progress()->RequestCancel();  // lets the fake job finish
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), IDOK);
}

// Both dialogs are open at once and their jobs wait at one gate, so the geometry is read while
// neither can close.
TEST_F(ProgressDialogTest, LayoutOfBothModes) {
    auto gate = std::make_shared<Gate>();
    const JobFunction job([gate](JobProgress& progress) {
        gate->Wait();
        progress.EndDialog(IDOK);
    });
    {
        kelvo::app::CProgressDialog backup;
        backup.Setup(kelvo::resources::LoadText(resources::kTextBackupProgressTitle),
                     JobMode::Backup, QStringLiteral("Contacts.cvs"), QStringLiteral("/tmp/c.cvs"),
                     true, true);
        backup.SetJob(job);
        backup.show();
        EXPECT_EQ(backup.BackupHeadline()->text(),
                  QStringLiteral("Now backing up to \"Contacts.cvs\""));
        EXPECT_TRUE(backup.BackupHeadline()->isVisible());
        EXPECT_TRUE(backup.BackupNotice()->isVisible());
        EXPECT_FALSE(backup.RestoreHeadline()->isVisible());
        EXPECT_FALSE(backup.RestoreNotice()->isVisible());
        EXPECT_TRUE(backup.CancelButton()->isVisible());
        EXPECT_EQ(backup.CancelButton()->text(),
                  kelvo::resources::LoadText(resources::kTextCancel));
        // The two pictures swap sides between the modes: the folder is at x 44 and the drive at
        // 245 for a backup, and the other way round for a restore further down. Their sizes stay
        // the same.
        EXPECT_EQ(backup.FolderPicture()->geometry(), QRect(44, 58, 32, 30));
        EXPECT_EQ(backup.DrivePicture()->geometry(), QRect(245, 58, 29, 24));
        EXPECT_EQ(backup.Bar()->geometry().x(), 16);
        EXPECT_EQ(backup.Bar()->width(), 285);
        EXPECT_TRUE(backup.CancelButton()->geometry().bottom() < 240);

        kelvo::app::CProgressDialog restore;
        restore.Setup(kelvo::resources::LoadText(resources::kTextRestoreProgressTitle),
                      JobMode::Restore, {}, QStringLiteral("/tmp/c.cvs"), true, true);
        restore.SetJob(job);
        restore.show();
        EXPECT_FALSE(restore.BackupHeadline()->isVisible());
        EXPECT_TRUE(restore.RestoreHeadline()->isVisible());
        EXPECT_TRUE(restore.RestoreNotice()->isVisible());
        EXPECT_FALSE(restore.CancelButton()->isVisible());
        EXPECT_EQ(restore.FolderPicture()->geometry(), QRect(245, 58, 32, 30));
        EXPECT_EQ(restore.DrivePicture()->geometry(), QRect(44, 58, 29, 24));
        gate->Open();
        EXPECT_TRUE(WaitUntil([&] { return !backup.isVisible() && !restore.isVisible(); }));
    }
}

// A long file name wraps the headline and pushes the bar down; the
// button never leaves the window.
TEST_F(ProgressDialogTest, LongFileNameMovesTheBarDown) {
    auto gate = std::make_shared<Gate>();
    const JobFunction job([gate](JobProgress& progress) {
        gate->Wait();
        progress.EndDialog(IDOK);
    });
    kelvo::app::CProgressDialog dialog;
    const QString name =
        QStringLiteral("A very long backup file name for all contacts of the whole family.cvs");
    dialog.Setup(kelvo::resources::LoadText(resources::kTextBackupProgressTitle), JobMode::Backup,
                 name, QStringLiteral("/tmp/x.cvs"), true, true);
    dialog.SetJob(job);
    dialog.show();
    EXPECT_TRUE(dialog.Bar()->y() >= 176);
    // At the lowest place allowed, 208, a button 30 high has its last row at 208 + 30 - 1 = 237.
    EXPECT_TRUE(dialog.CancelButton()->y() <= 208);
    EXPECT_TRUE(dialog.BackupHeadline()->y() >= 90);
    EXPECT_TRUE(dialog.BackupHeadline()->height() >= 48);  // wrapped
    // The notice may reach into the rows of the bar, which is 14 high, but not past them. With a
    // notice at 176 that is 37 high its bottom is 212, and a bar at 199 gives the limit 213.
    EXPECT_TRUE(dialog.BackupNotice()->geometry().bottom() < dialog.Bar()->y() + 14);
    SaveGrab(dialog, QStringLiteral("progress_backup_long_name"));
    gate->Open();
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
}

// One frame at a time, every frame in turn, grabbed along the way.
class ProgressAnimation : public ProgressDialogTest,
                          public ::testing::WithParamInterface<JobMode> {};

TEST_P(ProgressAnimation, SweepsThroughTheFrames) {
    const int mode = static_cast<int>(GetParam());
    const QString name =
        GetParam() == JobMode::Backup ? QStringLiteral("backup") : QStringLiteral("restore");
    auto gate = std::make_shared<Gate>();
    const JobFunction job([gate](JobProgress& progress) {
        progress.SetBarPos(35);
        gate->Wait();
        progress.EndDialog(IDOK);
    });
    kelvo::app::CProgressDialog dialog;
    const bool backup = static_cast<JobMode>(mode) == JobMode::Backup;
    dialog.Setup(kelvo::resources::LoadText(backup ? resources::kTextBackupProgressTitle
                                                   : resources::kTextRestoreProgressTitle),
                 static_cast<JobMode>(mode),
                 backup ? QStringLiteral("Contacts 2026-12-22.cvs") : QString(),
                 QStringLiteral("/tmp/c.cvs"), true, true);
    dialog.SetJob(job);
    // The start is the last of the seven frames, so that the first tick wraps round to frame 0. It
    // does not mean that frame 6 is shown.
    EXPECT_EQ(dialog.AnimationIndex(), 6);
    dialog.show();
    EXPECT_EQ(VisibleFrames(dialog), 0);
    EXPECT_TRUE(WaitUntil([&] { return dialog.Bar()->value() == 35; }));

    std::set<int> seen;
    const std::set<int> grabbed{0, 3, 6};
    // Ends the loop if the animation stalls. The size check after it then fails, where the test
    // would otherwise hang.
    QDeadlineTimer deadline(20000);
    while (seen.size() < 7 && !deadline.hasExpired()) {
        // Lets the timer of the dialog run. A frame missed between two looks is no loss, since the
        // sweep repeats and the set collects it in a later round.
        QTest::qWait(10);
        if (VisibleFrames(dialog) == 0) {
            continue;  // no tick yet
        }
        EXPECT_EQ(VisibleFrames(dialog), 1);
        const int index = dialog.AnimationIndex();
        EXPECT_TRUE(dialog.Frame(index)->isVisibleTo(&dialog));
        // The insert succeeds the first time an index is seen, so frames 0, 3 and 6 are each
        // grabbed once even when the sweep runs several times.
        if (seen.insert(index).second && grabbed.count(index) != 0) {
            SaveGrab(dialog, QStringLiteral("progress_%1_frame%2").arg(name).arg(index));
        }
    }
    EXPECT_EQ(seen.size(), std::size_t{7});
    gate->Open();
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }));
}
// Restore with IDCANCEL belongs here although that mode shows no Cancel button: the result comes
// from the job and is passed on whatever the mode.
INSTANTIATE_TEST_SUITE_P(Modes, ProgressDialogResults,
                         ::testing::Values(ResultCase{JobMode::Backup, IDOK},
                                           ResultCase{JobMode::Backup, IDCANCEL},
                                           ResultCase{JobMode::Restore, IDOK},
                                           ResultCase{JobMode::Restore, IDCANCEL}));

INSTANTIATE_TEST_SUITE_P(Modes, ProgressAnimation,
                         ::testing::Values(JobMode::Backup, JobMode::Restore));

}  // namespace

int main(int argc, char** argv) { return kelvo::app::testing::RunDialogTests(argc, argv); }
