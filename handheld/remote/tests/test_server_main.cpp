// remote_test_server DIR SOCKET [DELAY_MS]: serves until killed. Prints
// "ready" once the socket accepts connections.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "handheld/remote/server.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: remote_test_server DIR SOCKET [DELAY_MS]\n");
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before the server starts, so that threads created from here on inherit the mask and
    // the signals stay pending for sigwait instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    handheld::remote::ServerOptions options;
    options.handheldDir = argv[1];
    options.socketPath = argv[2];
    if (argc > 3) options.startupDelay = std::chrono::milliseconds(std::atoi(argv[3]));
    std::string error;
    auto server = handheld::remote::Server::Start(options, &error);
    if (!server) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered in full, so without the flush a waiting parent process would
    // not see the line.
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}
