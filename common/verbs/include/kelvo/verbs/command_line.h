// The command line of a program made of verbs (`kelvo`, `handheld`):
//
//   PROGRAM [global options] VERB [operands and options]
//   PROGRAM help [VERB] | PROGRAM VERB --help | PROGRAM --help | PROGRAM --version
//   PROGRAM --manual (the manual page, for the build)
//
// Adding a verb: one file that registers it, for example
//
//   const kelvo::verbs::Registration<Session> kCounts{{
//       {"counts", "FILE", "device and SIM contacts in a backup file"},
//       [](kelvo::verbs::VerbOptions& options) {
//           auto file = std::make_shared<std::string>();
//           options.Operand("FILE", *file, "a contacts backup file");
//           return [file](Session& session) { return RunCounts(*file, session); };
//       }}};
//
// `Session` is what the program hands every verb when it runs it. The
// parser answers --help, --version and every usage fault itself: help on
// standard output, exit 0; a fault as one line "PROGRAM VERB: PROBLEM;
// usage: PROGRAM VERB USAGE" on standard error, exit 2.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvo/verbs/help_text.h"
#include "kelvo/verbs/verb_options.h"

namespace kelvo::verbs {

inline constexpr int kExitUsage = 2;

struct ProgramText {
    std::string name;     // "kelvo"
    std::string version;  // "1.0.7": --version says "kelvo 1.0.7"
    std::string usage;    // after the name: "[--socket PATH] VERB ..."
    std::string summary;  // under the usage lines of --help
    std::string footer;   // after the lists of --help
    // False for a program without verbs (`KelvoAssistant [FILE.cvs]`): its
    // operands and options are Global()'s, and Verb() stays empty.
    bool verbs = true;
    // What each exit code says ({"0", "success"}, ...): the last paragraph
    // of --help ("Exit codes: 0 success, ...") and the manual's EXIT STATUS.
    std::vector<HelpEntry> exitStatus = {};
};

struct VerbText {
    std::string name;              // "backup"
    std::string usage;             // after "PROGRAM VERB": "[--device] [--sim] FILE"
    std::string summary;           // one line in the program's list of verbs
    std::string description = {};  // more paragraphs for the verb's own help
};

class CommandLine {
public:
    explicit CommandLine(ProgramText program);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // Options of the program itself, taken before or after the verb.
    VerbOptions& Global();
    VerbOptions& AddVerb(VerbText text);

    // Reads the words after the program's name. Empty when a verb is to
    // run (Verb() names it; a program without verbs just runs); otherwise
    // the exit code, with the help, the version or the fault already written.
    std::optional<int> Read(const std::vector<std::string>& words);
    const std::string& Verb() const;

    // "kelvo backup [--device] [--sim] FILE"; the program's usage for "".
    std::string UsageLine(std::string_view verb) const;
    // Writes "PROGRAM VERB: PROBLEM; usage: ..." and answers kExitUsage.
    int UsageFault(std::string_view verb, std::string_view problem) const;
    // The --help page of the verb, or of the program for "".
    std::string Help(std::string_view verb) const;
    // The program's manual page (roff) from the same texts: `PROGRAM
    // --manual` prints it, for the build to install (no word of it in --help).
    std::string Manual() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

template <typename Session>
using Runner = std::function<int(Session&)>;

template <typename Session>
struct VerbDefinition {
    VerbText text;
    // Declares the verb's operands and options and answers what runs it.
    std::function<Runner<Session>(VerbOptions&)> declare;
};

// Function-local: registrations run during static initialisation of other
// files, in no fixed order.
template <typename Session>
std::vector<VerbDefinition<Session>>& RegisteredVerbs() {
    static std::vector<VerbDefinition<Session>> table;
    return table;
}

template <typename Session>
struct Registration {
    explicit Registration(VerbDefinition<Session> verb) {
        RegisteredVerbs<Session>().push_back(std::move(verb));
    }
};

template <typename Session>
std::vector<VerbText> RegisteredVerbTexts() {
    std::vector<VerbText> texts;
    for (const auto& verb : RegisteredVerbs<Session>()) texts.push_back(verb.text);
    std::sort(texts.begin(), texts.end(),
              [](const VerbText& a, const VerbText& b) { return a.name < b.name; });
    return texts;
}

// Declares every registered verb on `line`, in order of their names.
template <typename Session>
std::map<std::string, Runner<Session>> DeclareVerbs(CommandLine& line) {
    std::vector<VerbDefinition<Session>> verbs = RegisteredVerbs<Session>();
    std::sort(verbs.begin(), verbs.end(),
              [](const auto& a, const auto& b) { return a.text.name < b.text.name; });
    std::map<std::string, Runner<Session>> runners;
    for (auto& verb : verbs) runners.emplace(verb.text.name, verb.declare(line.AddVerb(verb.text)));
    return runners;
}

}  // namespace kelvo::verbs
