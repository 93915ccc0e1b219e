// The `handheld` command's verbs and the setup steps of `handheld new`.
//
// Adding a verb: create handheld/cli/verb_<name>.cpp (and name it in
// handheld/cli/CMakeLists.txt) holding
//
//   namespace {
//   struct ServeWords { std::string dir; std::optional<std::string> socket; };
//   int RunServe(const ServeWords& words) { ... return 0; }
//   const handheld::cli::VerbRegistration kServe{{
//       {"serve", "DIR [--socket PATH]", "serve the remote API"},
//       [](kelvo::verbs::VerbOptions& declared) {
//           auto words = std::make_shared<ServeWords>();
//           declared.Operand("DIR", words->dir, "the handheld folder");
//           declared.Value("--socket", words->socket, "PATH", "the socket to listen on");
//           return [words](handheld::cli::Session&) { return RunServe(*words); };
//       }}};
//   }
//
// The parser (<kelvo/verbs/command_line.h>, shared with `kelvo`) answers
// --help, unknown options and missing operands itself. Other bad
// arguments: return UsageError(verb) (prints "usage: <usage>" on one line,
// exit code 2). Use OpenHandheld(dir) to open the handheld folder: it
// prints the one-line error itself and answers null when the folder is not
// a handheld. Other failures: Fail(verb, message) (one line on stderr,
// exit code 1).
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
#include "kelvo/verbs/command_line.h"

namespace handheld::cli {

using Args = std::vector<std::string>;

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = kelvo::verbs::kExitUsage;

// What a verb is handed when it runs: the handheld's verbs need nothing
// beyond their own words.
struct Session {};
using VerbRegistration = kelvo::verbs::Registration<Session>;

// The words of a verb that reads its own words after DIR: DIR, then
// WORDS..., as in `handheld fs DIR put LOCAL DEVICEPATH`.
struct DirAndWords {
    std::string dir;
    Args words;
    // {dir, words...}
    Args All() const;
};
// Declares DIR and WORDS... (described by `wordsHelp`) on `declared`.
void DeclareDirAndWords(kelvo::verbs::VerbOptions& declared, DirAndWords& words,
                        const std::string& wordsHelp);
// A verb that takes DIR and reads the words after it itself; `run` gets
// {DIR, WORDS...}.
kelvo::verbs::VerbDefinition<Session> WordsVerb(kelvo::verbs::VerbText text, std::string wordsHelp,
                                                std::function<int(const Args&)> run);

// Prints "handheld <verb>: usage: handheld <verb> <usage>" and answers kExitUsage.
int UsageError(std::string_view verb);
// Prints "handheld <verb>: <problem>; usage: ..." and answers kExitUsage.
int UsageError(std::string_view verb, std::string_view problem);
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
