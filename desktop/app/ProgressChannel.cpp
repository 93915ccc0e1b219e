/*
 * Passes bar positions, stages and the end request from the worker to the relay's signals. One
 * mutex covers the relay pointer and both flags, and it is held during each emit, so Detach cannot
 * return while a signal is going out. MarkFinished must be the worker's last call, as it releases
 * WaitFinished.
 */
#include "ProgressChannel.h"

#include <kelvo/base/dialog_result.h>

#include <utility>

namespace kelvo::app {

ProgressChannel::ProgressChannel(link::JobInputs inputs, ProgressRelay* relay)
    : JobProgress(std::move(inputs)), m_pRelay(relay) {}

void ProgressChannel::SetBarPos(int percent) {
    const std::lock_guard lock(m_mutex);
    if (m_pRelay != nullptr) {
        // The relay lives on the window thread: the signal is queued there.
        emit m_pRelay->BarPosHanded(percent);
    }
}

void ProgressChannel::BeginStage(link::JobStage stage) {
    const std::lock_guard lock(m_mutex);
    if (m_pRelay != nullptr) {
        emit m_pRelay->StageBegan(static_cast<int>(stage));
    }
}

void ProgressChannel::EndDialog(int result) {
    const std::lock_guard lock(m_mutex);
    m_bEndRequested = true;
    if (m_pRelay != nullptr) {
        emit m_pRelay->EndRequested(result);
    }
}

void ProgressChannel::MarkFinished() {
    {
        const std::lock_guard lock(m_mutex);
        // A job that already called EndDialog keeps its own result; no IDCANCEL follows it.
        if (!m_bEndRequested && m_pRelay != nullptr) {
            m_bEndRequested = true;
            emit m_pRelay->EndRequested(base::IDCANCEL);
        }
        m_bFinished = true;
    }
    m_finished.notify_all();
}

bool ProgressChannel::WaitFinished(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_mutex);
    // The predicate also covers a job that finished before the wait began; false means the limit
    // passed first.
    return m_finished.wait_for(lock, limit, [this] { return m_bFinished; });
}

bool ProgressChannel::IsFinished() {
    const std::lock_guard lock(m_mutex);
    return m_bFinished;
}

void ProgressChannel::Detach() {
    const std::lock_guard lock(m_mutex);
    m_pRelay = nullptr;
}

}  // namespace kelvo::app
