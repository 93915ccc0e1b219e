// handheld serve DIR [--socket PATH] [--startup-delay MS]: the handheld is
// cradled while this runs. Serves the remote API until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <string>

#include "handheld/remote/server.h"
#include "kelvo/wire/socket_path.h"
#include "verb_registry.h"

namespace {

constexpr const char* kVerb = "serve";

int RunServe(const handheld::cli::Args& args) {
    if (args.empty()) return handheld::cli::UsageError(kVerb);
    handheld::remote::ServerOptions options;
    options.handheldDir = args[0];
    std::optional<std::string> socket;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size()) return handheld::cli::UsageError(kVerb);
        if (args[i] == "--socket") {
            socket = args[++i];
        } else if (args[i] == "--startup-delay") {
            const std::optional<long long> delay = handheld::cli::ParseNumber(args[++i]);
            if (!delay || *delay < 0 || *delay > 600'000) return handheld::cli::UsageError(kVerb);
            options.startupDelay = std::chrono::milliseconds(*delay);
        } else {
            return handheld::cli::UsageError(kVerb);
        }
    }
    std::string error;
    if (socket) {
        options.socketPath = *socket;
    } else if (auto resolved = kelvo::wire::ResolveSocketPath(true, &error)) {
        options.socketPath = *resolved;
    } else {
        return handheld::cli::Fail(kVerb, error);
    }

    // Stop signals are taken by sigwait below; the server's threads, started
    // after this, inherit the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto server = handheld::remote::Server::Start(options, &error);
    if (!server) return handheld::cli::Fail(kVerb, error);
    std::printf("serving %s on %s\n", options.handheldDir.c_str(), options.socketPath.c_str());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    return 0;
}

const handheld::cli::VerbRegistration kServe{
    kVerb, "handheld serve DIR [--socket PATH] [--startup-delay MS]", RunServe};

}  // namespace
