// handheld serve DIR [--socket PATH] [--startup-delay MS]: the handheld is
// cradled while this runs. Serves the remote API until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <string>

#include "handheld/remote/server.h"
#include "kelvo/wire/socket_path.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr const char* kVerb = "serve";

// Filled by the parser before RunServe reads it. The optionals tell an option that was left out
// from one given with an empty value.
struct ServeWords {
    std::string dir;
    std::optional<std::string> socket;
    std::optional<std::string> startupDelay;
};

int RunServe(const ServeWords& words) {
    remote::ServerOptions options;
    options.handheldDir = words.dir;
    if (words.startupDelay) {
        const std::optional<long long> delay = ParseNumber(*words.startupDelay);
        // Accepts 0 to 600000 milliseconds, which is ten minutes. Text that is not a whole number,
        // such as "5s", ends in the same usage error.
        if (!delay || *delay < 0 || *delay > 600'000) return UsageError(kVerb);
        options.startupDelay = std::chrono::milliseconds(*delay);
    }
    std::string error;
    if (words.socket) {
        // A socket named on the command line wins, and the default path is then not resolved at
        // all.
        options.socketPath = *words.socket;
    } else if (auto resolved = kelvo::wire::ResolveSocketPath(true, &error)) {
        options.socketPath = *resolved;
    } else {
        return Fail(kVerb, error);
    }

    // Stop signals are taken by sigwait below; the server's threads, started
    // after this, inherit the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // While blocked, a stop signal stays pending instead of ending the process, so one that
    // arrives during start-up is still picked up by sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto server = remote::Server::Start(options, &error);
    if (!server) return Fail(kVerb, error);
    // Printed only once Start has succeeded, so the line tells a waiting script that the server
    // was started.
    std::printf("serving %s on %s\n", options.handheldDir.c_str(), options.socketPath.c_str());
    // Output to a pipe is buffered, and the thread blocks next; without the flush a reader would
    // not see the line until the server stops.
    std::fflush(stdout);
    int signal = 0;
    // Holds this thread, and with it the server object, until a stop signal comes. Either signal
    // leads to exit code 0, and server is destroyed as the function returns.
    sigwait(&stopSignals, &signal);
    return 0;
}

const VerbRegistration kServe{
    {{kVerb, "DIR [--socket PATH] [--startup-delay MS]",
      "serve the handheld's remote API until SIGINT or SIGTERM"},
     [](kelvo::verbs::VerbOptions& declared) {
         auto words = std::make_shared<ServeWords>();
         declared.Operand("DIR", words->dir, "the handheld folder");
         declared.Value("--socket", words->socket, "PATH",
                        "the socket to listen on (default: KELVO_HANDHELD_SOCKET, else "
                        "$XDG_RUNTIME_DIR/kelvo/handheld.sock)");
         declared.Value("--startup-delay", words->startupDelay, "MS",
                        "delay the answer to each session's start-up (a slow handheld)");
         // The lambda's copy of the pointer keeps the words alive between parsing and running.
         return [words](Session&) { return RunServe(*words); };
     }}};

}  // namespace
}  // namespace handheld::cli
