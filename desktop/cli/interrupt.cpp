/*
 * Notes the first SIGINT or SIGTERM in one flag that all watches share, so watches must not
 * overlap. The handler only stores a number; the job's side polls it.
 */
#include "interrupt.h"

namespace kelvo::cli {
namespace {

volatile sig_atomic_t interrupted = 0;

extern "C" void NoteInterrupt(int signal) {
    if (interrupted == 0) interrupted = signal;
}

}  // namespace

InterruptWatch::InterruptWatch() {
    // Cleared before the handlers go in, or an early signal would be wiped.
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = NoteInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInt_);
    sigaction(SIGTERM, &action, &oldTerm_);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGTERM, &oldTerm_, nullptr);
}

bool InterruptWatch::Interrupted() const { return interrupted != 0; }

int InterruptWatch::Signal() const { return interrupted; }

}  // namespace kelvo::cli
