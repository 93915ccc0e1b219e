#pragma once
// ProgressChannel: the state a progress dialog shares with the job on its
// worker thread: the job's inputs, the cancel flag, current and total item,
// and a guarded route for bar positions and the end request to the window
// thread. Both sides hold it by shared_ptr, so a worker that outlives its
// dialog keeps working on state nobody destroys; once the dialog detaches,
// the worker's hand-overs go nowhere.

#include <kelvo/link/job_progress.h>

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelvo::app {

// Lives on the window thread; its signals reach the dialog queued.
class ProgressRelay : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void BarPosHanded(int percent);
    void EndRequested(int result);
    void StageBegan(int stage);  // a link::JobStage
};

class ProgressChannel final : public link::JobProgress {
public:
    ProgressChannel(link::JobInputs inputs, ProgressRelay* relay);

    // Worker side: never waits for the window thread.
    void SetBarPos(int percent) override;
    void EndDialog(int result) override;
    void BeginStage(link::JobStage stage) override;
    // Called by the worker after the job returned. A job that ended
    // without asking for the end of the dialog has failed: the end is
    // asked for here, so the dialog never waits for ever.
    void MarkFinished();

    // Window side.
    bool WaitFinished(std::chrono::milliseconds limit);
    bool IsFinished();
    // From now on nothing reaches the relay; returns once no hand-over is
    // under way, so the relay may then be destroyed.
    void Detach();

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_bFinished = false;
    bool m_bEndRequested = false;
    ProgressRelay* m_pRelay;  // guarded by m_mutex; null once detached
};

}  // namespace kelvo::app
