// handheld new DIR [options]: makes a handheld folder, then lets every
// registered setup step claim its options and set up its part.
#include <filesystem>
#include <system_error>

#include "verb_registry.h"

namespace handheld::cli {
namespace {

// Works in two passes over the steps: all of them read their options before the folder is created,
// then each applies its part in the same order. A bad or unknown option is therefore reported
// before anything is written.
int RunNew(const Args& args) {
    // A leading "--" means that DIR was left out, and the option must not become a folder name.
    if (args.empty() || args[0].empty() || args[0].starts_with("--")) return UsageError("new");
    const std::filesystem::path dir = args[0];

    std::vector<std::unique_ptr<SetupStep>> steps;
    NewOptions options(Args(args.begin() + 1, args.end()));
    for (const auto& registered : SetupSteps()) {
        auto step = registered.factory();
        std::string error;
        if (!step->Configure(options, error)) return Fail("new", error);
        steps.push_back(std::move(step));
    }
    // Has to wait until every step has run Configure, since a later step may claim a word that
    // earlier ones left.
    if (auto unknown = options.FirstUnclaimed()) {
        return UsageError("new", "unknown option \"" + *unknown + "\"");
    }

    std::error_code ec;
    // Must be asked before Create, because afterwards the folder exists either way and the cleanup
    // below could not tell whether it was there before.
    const bool existed = std::filesystem::exists(dir, ec);
    std::string error;
    auto handheld = Handheld::Create(dir, &error);
    if (!handheld) return Fail("new", error);
    for (auto& step : steps) {
        if (!step->Apply(*handheld, error)) {
            // The path is copied because the handheld is destroyed before its files are removed.
            const auto root = handheld->root();
            handheld.reset();
            // Leave nothing half-made behind; an empty folder given to us stays.
            if (existed) {
                for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
                    std::filesystem::remove_all(entry.path(), ec);
                }
            } else {
                std::filesystem::remove_all(root, ec);
            }
            return Fail("new", error);
        }
    }
    return 0;
}

struct NewWords {
    std::string dir;
    Args options;  // claimed by the setup steps
};

const VerbRegistration kNew{
    {{"new", "DIR [options of the setup steps]", "make a handheld folder",
      "The setup steps take: --demo (about 120 sample contacts and 40 SIM entries), "
      "--contacts N, --sim-entries N, --sim-places T (default 250), --no-sim, "
      "--trust CERT.pem (certificates trusted besides the package signer's)."},
     [](kelvo::verbs::VerbOptions& declared) {
         auto words = std::make_shared<NewWords>();
         declared.Operand("DIR", words->dir, "the folder to make (an empty one is used)");
         // Options not declared here are collected instead of refused, and RunNew rejects those
         // that no step claims.
         declared.PassOnUnknownOptions(words->options);
         return [words](Session&) {
             Args args{words->dir};
             args.insert(args.end(), words->options.begin(), words->options.end());
             return RunNew(args);
         };
     }}};

}  // namespace
}  // namespace handheld::cli
