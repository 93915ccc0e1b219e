/*
 * Declares options and operands to CLI11 and records a help entry for each in the same call, so
 * the parser and the help page agree. The parser keeps references to the callers' variables, which
 * must therefore outlive the parse. Operands pass through DropOperandMark on their way in, which
 * undoes the mark Read puts on words after "--".
 */
#include "kelvo/verbs/verb_options.h"

#include <CLI/CLI.hpp>

namespace kelvo::verbs {
namespace {

// "-y,--yes" is shown as "-y, --yes"; a value's name follows.
std::string ShownNames(const std::string& names, const std::string& valueName) {
    std::string shown;
    for (const char c : names) shown += c == ',' ? std::string(", ") : std::string(1, c);
    if (!valueName.empty()) shown += ' ' + valueName;
    return shown;
}

}  // namespace

std::string DropOperandMark(const std::string& word) {
    // Just one leading mark is removed; other words come back unchanged.
    return !word.empty() && word[0] == kOperandMark ? word.substr(1) : word;
}

void VerbOptions::Flag(const std::string& names, bool& value, const std::string& help) {
    app_->add_flag(names, value, help);
    options_.push_back({ShownNames(names, ""), help});
}

void VerbOptions::Value(const std::string& names, std::optional<std::string>& value,
                        const std::string& valueName, const std::string& help) {
    // The callback runs when the option was given, so an unset optional means it was left out.
    // CLI11 refuses a repeated option by default, hence TakeLast. The type name also turns up in
    // the parser's message for a missing value, from which the fault line is made.
    app_->add_option_function<std::string>(
            names, [&value](const std::string& given) { value = given; }, help)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    options_.push_back({ShownNames(names, valueName), help});
}

void VerbOptions::Operand(const std::string& name, std::string& value, const std::string& help) {
    // A name without dashes makes this a positional for CLI11.
    app_->add_option_function<std::string>(
            name, [&value](const std::string& given) { value = DropOperandMark(given); }, help)
        ->required();
    operands_.push_back({name, help});
}

void VerbOptions::OptionalOperand(const std::string& name, std::optional<std::string>& value,
                                  const std::string& help) {
    app_->add_option_function<std::string>(
        name, [&value](const std::string& given) { value = DropOperandMark(given); }, help);
    operands_.push_back({name, help});
}

void VerbOptions::Operands(const std::string& name, std::vector<std::string>& values,
                           const std::string& help) {
    app_->add_option_function<std::vector<std::string>>(
        name,
        [&values](const std::vector<std::string>& given) {
            // The words given replace what the vector held; with none given the callback does not
            // run.
            values.clear();
            for (const std::string& word : given) values.push_back(DropOperandMark(word));
        },
        help);
    operands_.push_back({name + "...", help});
}

void VerbOptions::PassOnUnknownOptions(std::vector<std::string>& words) {
    app_->allow_extras();
    // A verb takes over the program's fallthrough, which would send unknown options up to the
    // program instead of leaving them among this verb's extras. Program options written after such
    // a verb are therefore passed on as well.
    app_->fallthrough(false);
    // Read fills this vector after a successful parse.
    passedOn_ = &words;
}

}  // namespace kelvo::verbs
