// What a verb (or the program itself) takes: its operands and options,
// each with the line its --help shows. Verbs bind them to their own
// variables; the parser fills those before the verb runs.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kelvo/verbs/help_text.h"

namespace CLI {
class App;
}

namespace kelvo::verbs {

// Words after "--" reach the parser marked with this, so that none of them
// is taken for an option or a verb; the operands drop the mark.
inline constexpr char kOperandMark = '\x1f';
std::string DropOperandMark(const std::string& word);

class VerbOptions {
public:
    explicit VerbOptions(CLI::App& app) : app_(&app) {}

    // `names` as "-y,--yes" or "--sim"; the long name is what help shows first.
    void Flag(const std::string& names, bool& value, const std::string& help);
    // "--name VALUE" or "--name=VALUE"; the last one given wins.
    void Value(const std::string& names, std::optional<std::string>& value,
               const std::string& valueName, const std::string& help);
    // An operand that must be given.
    void Operand(const std::string& name, std::string& value, const std::string& help);
    // An operand that may be left out (only after the ones that must be given).
    void OptionalOperand(const std::string& name, std::optional<std::string>& value,
                         const std::string& help);
    // The remaining operands, any number of them (last).
    void Operands(const std::string& name, std::vector<std::string>& values,
                  const std::string& help);
    // Options nobody declared are not refused but handed over in order, with
    // whatever follows them, for verbs whose parts claim options themselves.
    void PassOnUnknownOptions(std::vector<std::string>& words);

    const std::vector<HelpEntry>& operandHelp() const { return operands_; }
    const std::vector<HelpEntry>& optionHelp() const { return options_; }
    std::vector<std::string>* passedOn() const { return passedOn_; }
    CLI::App& app() const { return *app_; }

private:
    CLI::App* app_;
    std::vector<HelpEntry> operands_;
    std::vector<HelpEntry> options_;
    std::vector<std::string>* passedOn_ = nullptr;
};

}  // namespace kelvo::verbs
