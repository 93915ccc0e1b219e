// The `handheld` command's verbs and the setup steps of `handheld new`.
//
// Adding a verb: create handheld/cli/verb_<name>.cpp (picked up by the
// build through a glob; re-run cmake) holding
//
//   namespace {
//   int RunServe(const handheld::cli::Args& args) { ... return 0; }
//   const handheld::cli::VerbRegistration kServe{
//       "serve", "handheld serve DIR [--socket PATH]", RunServe};
//   }
//
// `args` are the words after the verb. Bad arguments: return
// UsageError(verb) (prints "usage: <usage>" on one line, exit code 2). Use
// OpenHandheld(dir) to open the handheld folder: it prints the one-line
// error itself and answers null when the folder is not a handheld.
// Other failures: Fail(verb, message) (one line on stderr, exit code 1).
//
// Adding a setup step of `handheld new DIR [options]`: in any verb_*.cpp,
//
//   class SimStep : public handheld::cli::SetupStep {
//     bool Configure(handheld::cli::NewOptions& opts, std::string& error) override;
//     bool Apply(handheld::Handheld& hh, std::string& error) override;
//   };
//   const handheld::cli::SetupStepRegistration kSim{
//       30, "sim", [] { return std::make_unique<SimStep>(); }};
//
// `new` first lets every step claim its options (Configure, in order of the
// number, then of the name); any option that no step claimed fails the
// command with one line before anything is made. Then it makes the core
// folder and runs Apply of every step in the same order; when a step fails,
// the half-made folder is removed. Order numbers: 10 contacts, 20 SIM card,
// 30 connection manager, 40 remote API; core itself runs before them all.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/core/handheld.h"

namespace handheld::cli {

using Args = std::vector<std::string>;
using VerbFunction = std::function<int(const Args&)>;

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Verb {
    std::string name;
    std::string usage;  // one line, e.g. "handheld fs DIR put LOCAL DEVICEPATH | ..."
    VerbFunction run;
};

// Registers a verb at static-initialisation time.
struct VerbRegistration {
    VerbRegistration(std::string name, std::string usage, VerbFunction run);
};

const std::vector<Verb>& Verbs();  // sorted by name
const Verb* FindVerb(std::string_view name);

// Prints "handheld <verb>: usage: <usage>" and answers kExitUsage.
int UsageError(std::string_view verb);
// Prints "handheld <verb>: <message>" and answers kExitFailure.
int Fail(std::string_view verb, std::string_view message);
// Opens a handheld folder; prints the error for `verb` and answers null when
// it is not one.
std::unique_ptr<Handheld> OpenHandheld(std::string_view verb, const std::string& dir);

// Parses a whole decimal number (optionally negative); empty when it isn't one.
std::optional<long long> ParseNumber(std::string_view text);

// The options of `handheld new` after DIR. Steps claim what they know.
class NewOptions {
public:
    explicit NewOptions(Args words);

    // Claims "--name"; true when it was given (and claims every repeat).
    bool Flag(std::string_view name);
    // Claims "--name VALUE" or "--name=VALUE"; the last one given wins.
    // `missingValue` becomes true when "--name" was the last word.
    std::optional<std::string> Value(std::string_view name, bool* missingValue = nullptr);
    // The first word nobody claimed, if any.
    std::optional<std::string> FirstUnclaimed() const;

private:
    Args words_;
    std::vector<bool> claimed_;
};

class SetupStep {
public:
    virtual ~SetupStep() = default;
    // Claims options; false with a one-line `error` when a claimed option is
    // malformed (for example "--contacts x").
    virtual bool Configure(NewOptions& options, std::string& error) = 0;
    // Sets up this step's part of the freshly made handheld.
    virtual bool Apply(Handheld& handheld, std::string& error) = 0;
};

using SetupStepFactory = std::function<std::unique_ptr<SetupStep>()>;

struct SetupStepRegistration {
    SetupStepRegistration(int order, std::string name, SetupStepFactory factory);
};

struct RegisteredSetupStep {
    int order;
    std::string name;
    SetupStepFactory factory;
};
std::vector<RegisteredSetupStep> SetupSteps();  // in running order

}  // namespace handheld::cli
