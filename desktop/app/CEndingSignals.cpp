/*
 * Turns ending signals into a Qt signal: the handler writes the signal's number as one byte into a
 * socket pair, and a notifier on the read end wakes the event loop, where OnReadable emits
 * EndRequested. The pair is shared by the whole process, so a second watcher made while one exists
 * stays idle and its destructor leaves everything alone.
 */
#include "CEndingSignals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kelvo::app {

namespace {

// The pipe the handler writes the signal's number into: one watch at a time.
int g_pipe[2] = {-1, -1};

extern "C" void NoteEndingSignal(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    // A full pipe already holds a request to end.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &number, 1);
    errno = saved;
}

}  // namespace

CEndingSignals::CEndingSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
    fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CEndingSignals::OnReadable);
    struct sigaction action {};
    action.sa_handler = NoteEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t k = 0; k < kSignals.size(); ++k)
        sigaction(kSignals[k], &action, &m_previous[k]);
}

CEndingSignals::~CEndingSignals() {
    if (!m_notifier) return;
    for (std::size_t k = 0; k < kSignals.size(); ++k)
        sigaction(kSignals[k], &m_previous[k], nullptr);
    // The old handlers are back by now; the notifier goes before the descriptor it watches is
    // closed.
    m_notifier.reset();
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void CEndingSignals::OnReadable() {
    unsigned char number = 0;
    if (read(g_pipe[0], &number, 1) == 1) emit EndRequested(number);
}

}  // namespace kelvo::app
