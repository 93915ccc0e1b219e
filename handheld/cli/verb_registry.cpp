/*
 * Turns command-line words into verb runs and keeps the table of setup steps. WordsVerb wraps a
 * plain function so that the parser fills a shared DirAndWords first and the function then gets
 * DIR and the words as one list. UsageError and Fail print one line to stderr and return the exit
 * code, so a verb can return their result directly. NewOptions marks words as claimed while steps
 * ask for them, and what stays unmarked is found by FirstUnclaimed.
 */
#include "verb_registry.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace handheld::cli {

namespace {
// Function-local: registrations run during static initialisation of other
// files, in no fixed order.
std::vector<RegisteredSetupStep>& StepTable() {
    static std::vector<RegisteredSetupStep> table;
    return table;
}
}  // namespace

Args DirAndWords::All() const {
    // DIR always becomes element 0, even when no words follow, so verbs built on this list count
    // their own words from index 1.
    Args all{dir};
    all.insert(all.end(), words.begin(), words.end());
    return all;
}

void DeclareDirAndWords(kelvo::verbs::VerbOptions& declared, DirAndWords& words,
                        const std::string& wordsHelp) {
    declared.Operand("DIR", words.dir, "the handheld folder");
    declared.Operands("WORDS", words.words, wordsHelp);
}

kelvo::verbs::VerbDefinition<Session> WordsVerb(kelvo::verbs::VerbText text, std::string wordsHelp,
                                                std::function<int(const Args&)> run) {
    return {std::move(text), [wordsHelp = std::move(wordsHelp),
                              run = std::move(run)](kelvo::verbs::VerbOptions& declared) {
                // Shared because the parser writes into the words only after this lambda has
                // returned; the runner's copy of the pointer keeps them alive until then. All() is
                // therefore called inside the runner, not here.
                auto words = std::make_shared<DirAndWords>();
                DeclareDirAndWords(declared, *words, wordsHelp);
                return [words, run](Session&) { return run(words->All()); };
            }};
}

int UsageError(std::string_view verb) { return UsageError(verb, ""); }

int UsageError(std::string_view verb, std::string_view problem) {
    std::string usage = "handheld " + std::string(verb);
    // The usage text comes from the verb's own registration, so it is written once. A name without
    // a registered text yields just "handheld" and the verb.
    for (const auto& text : kelvo::verbs::RegisteredVerbTexts<Session>()) {
        if (text.name == verb && !text.usage.empty()) usage += " " + text.usage;
    }
    std::cerr << "handheld " << verb << ": " << problem << (problem.empty() ? "" : "; ")
              << "usage: " << usage << '\n';
    return kExitUsage;
}

int Fail(std::string_view verb, std::string_view message) {
    std::cerr << "handheld " << verb << ": " << message << '\n';
    return kExitFailure;
}

std::unique_ptr<Handheld> OpenHandheld(std::string_view verb, const std::string& dir) {
    std::string error;
    auto handheld = Handheld::Open(dir, &error);
    if (!handheld) Fail(verb, error);
    return handheld;
}

std::optional<long long> ParseNumber(std::string_view text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 but leaves
    // the pointer short of the end and is refused. Overflow sets ec, and a leading plus sign is
    // not accepted.
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

// claimed_ takes its size from words_, not from the moved-from parameter. This relies on words_
// being declared first in the class.
NewOptions::NewOptions(Args words) : words_(std::move(words)), claimed_(words_.size(), false) {}

bool NewOptions::Flag(std::string_view name) {
    bool found = false;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        // Claimed words are skipped, so a word already taken as another option's value is not
        // mistaken for a flag.
        if (!claimed_[i] && words_[i] == name) {
            claimed_[i] = true;
            found = true;
        }
    }
    return found;
}

std::optional<std::string> NewOptions::Value(std::string_view name, bool* missingValue) {
    std::optional<std::string> value;
    if (missingValue != nullptr) *missingValue = false;
    const std::string prefix = std::string(name) + "=";
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (claimed_[i]) continue;
        if (words_[i] == name) {
            claimed_[i] = true;
            if (i + 1 < words_.size()) {
                claimed_[i + 1] = true;
                value = words_[i + 1];
                // Steps over the value just taken, so it is not examined as an option itself. "--n
                // 5 --n=7" yields 7, while "--n 5 --n" yields 5 with *missingValue set, so a
                // caller has to look at both.
                ++i;
            } else if (missingValue != nullptr) {
                *missingValue = true;
            }
        } else if (words_[i].starts_with(prefix)) {
            claimed_[i] = true;
            value = words_[i].substr(prefix.size());
        }
    }
    return value;
}

std::optional<std::string> NewOptions::FirstUnclaimed() const {
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (!claimed_[i]) return words_[i];
    }
    return std::nullopt;
}

SetupStepRegistration::SetupStepRegistration(int order, std::string name,
                                             SetupStepFactory factory) {
    StepTable().push_back(RegisteredSetupStep{order, std::move(name), std::move(factory)});
}

std::vector<RegisteredSetupStep> SetupSteps() {
    // Sorts a copy and leaves the table in registration order. Since that order is not fixed, ties
    // in the number are broken by name to give the same sequence in each build.
    auto steps = StepTable();
    std::sort(steps.begin(), steps.end(),
              [](const RegisteredSetupStep& a, const RegisteredSetupStep& b) {
                  return a.order != b.order ? a.order < b.order : a.name < b.name;
              });
    return steps;
}

}  // namespace handheld::cli
