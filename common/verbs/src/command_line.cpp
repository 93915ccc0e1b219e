#include "kelvo/verbs/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "kelvo/verbs/manual_page.h"

namespace kelvo::verbs {
namespace {

constexpr const char* kHelpText = "show this help and exit";

// The parser node belongs to the program's CLI::App. The options sit behind a pointer so that the
// reference AddVerb hands out stays good when the vector of verbs grows and moves its entries.
struct VerbEntry {
    VerbText text;
    CLI::App* app;
    std::unique_ptr<VerbOptions> options;
};

// A lone "-" counts as an operand, hence the length test. A marked word such as the "-c" after
// "--" starts with the mark instead of a dash, so it is no option either.
bool IsOptionWord(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

// "Exit codes: 0 success, 1 failure." after the footer's own paragraphs.
std::string FooterWithExitStatus(const ProgramText& program) {
    std::string footer = program.footer;
    if (program.exitStatus.empty()) return footer;
    if (!footer.empty()) footer += "\n\n";
    footer += "Exit codes:";
    for (std::size_t k = 0; k < program.exitStatus.size(); ++k)
        footer +=
            (k == 0 ? " " : ", ") + program.exitStatus[k].term + " " + program.exitStatus[k].text;
    return footer + ".";
}

// The NAME line's words: the summary's first sentence, as man pages write it.
std::string ManualSummary(const std::string& summary) {
    std::string first = summary.substr(0, summary.find(". "));
    if (!first.empty() && first.back() == '.') first.pop_back();
    if (!first.empty() && first[0] >= 'A' && first[0] <= 'Z')
        first[0] = static_cast<char>(first[0] - 'A' + 'a');
    return first;
}

// CLI11's own messages, reworded in the shape of the programs' other
// failure lines.
std::string Problem(const CLI::ParseError& error, const std::vector<std::string>& extras,
                    bool verbChosen) {
    // The rewording depends on the wording of CLI11's messages. Where a text does not match the
    // expected pattern, control falls through to the plain message at the end.
    const std::string message = error.what();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !extras.empty()) {
        const std::string& word = extras.front();
        // The value is cut off: "--bogus=1" is reported as "--bogus". Without a "=", find gives
        // npos and the whole word stays.
        if (IsOptionWord(word)) return "unknown option " + word.substr(0, word.find('='));
        return (verbChosen ? "unexpected operand " : "unknown verb ") + DropOperandMark(word);
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        const std::string tail = " is required";
        // "FROM is required" becomes "FROM is missing".
        if (message.ends_with(tail))
            return message.substr(0, message.size() - tail.size()) + " is missing";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // "--socket: 1 required PATH missing"
        const std::size_t colon = message.find(':');
        const std::size_t missing = message.rfind(" missing");
        // The search starts just before " missing", so it finds the space in front of the value's
        // name. "--mode: 1 required M missing" gives "--mode needs a value (M)".
        const std::size_t type = message.rfind(' ', missing - 1);
        if (colon != std::string::npos && missing != std::string::npos &&
            type != std::string::npos && type > colon)
            return message.substr(0, colon) + " needs a value (" +
                   message.substr(type + 1, missing - type - 1) + ")";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
        // "Could not convert: --device = x": only flags convert, and they take no value.
        const std::string head = "Could not convert: ";
        if (message.starts_with(head)) {
            const std::string rest = message.substr(head.size());
            // "Could not convert: --force = maybe" leaves "--force = maybe", which is cut at its
            // first space.
            return rest.substr(0, rest.find(' ')) + " takes no value";
        }
    }
    std::string lowered = message;
    // The message follows "name: " on the line, so a leading ASCII capital is made small.
    if (!lowered.empty() && lowered[0] >= 'A' && lowered[0] <= 'Z')
        lowered[0] = static_cast<char>(lowered[0] - 'A' + 'a');
    return lowered;
}

}  // namespace

struct CommandLine::State {
    // The app is built from the stored program text, so `program` has to be declared before `app`:
    // members are initialized in order of declaration.
    explicit State(ProgramText text)
        : program(std::move(text)), app(program.summary, program.name) {}

    // Gives null for an unknown name. The pointer leads into the vector, so it must not be kept
    // across a later AddVerb.
    const VerbEntry* Find(std::string_view name) const {
        for (const auto& verb : verbs)
            if (verb.text.name == name) return &verb;
        if (help && help->text.name == name) return &*help;
        return nullptr;
    }

    std::vector<const VerbEntry*> Listed() const {
        std::vector<const VerbEntry*> listed;
        for (const auto& verb : verbs) listed.push_back(&verb);
        if (help) listed.push_back(&*help);
        return listed;
    }

    int Fault(const std::string& verb, const std::string& problem, const std::string& usage) const {
        const std::string who = verb.empty() ? program.name : program.name + " " + verb;
        std::fprintf(stderr, "%s: %s; usage: %s\n", who.c_str(), problem.c_str(), usage.c_str());
        return kExitUsage;
    }

    ProgramText program;
    CLI::App app;
    std::unique_ptr<VerbOptions> global;
    std::vector<VerbEntry> verbs;
    std::optional<VerbEntry> help;
    // The help verb's operand is bound to this member by reference. State lives on the heap and
    // stays put, which keeps that binding good.
    std::optional<std::string> helpTopic;
    std::string chosen;
};

CommandLine::CommandLine(ProgramText program)
    : state_(std::make_unique<State>(std::move(program))) {
    CLI::App& app = state_->app;
    // CLI11 hands the help flag and the fallthrough setting down to a subcommand when that is
    // created, so both are set before a verb is added.
    app.set_help_flag("-h,--help", kHelpText);
    app.set_version_flag("--version", state_->program.name + " " + state_->program.version);
    state_->global = std::make_unique<VerbOptions>(app);
    if (!state_->program.verbs) return;
    // The minimum of zero lets the parser accept a line without a verb, and Read reports that
    // itself in the programs' own shape. The maximum of one makes the first selected verb the
    // whole selection.
    app.require_subcommand(0, 1);
    // Global options may follow the verb, as they always could.
    app.fallthrough();

    VerbText helpText{"help", "[VERB]", "show the help of VERB, or of " + state_->program.name, ""};
    CLI::App* helpApp = app.add_subcommand(helpText.name, helpText.summary);
    auto helpOptions = std::make_unique<VerbOptions>(*helpApp);
    helpOptions->OptionalOperand("VERB", state_->helpTopic, "a verb of " + state_->program.name);
    state_->help = VerbEntry{std::move(helpText), helpApp, std::move(helpOptions)};
}

// Defined here, where State is a complete type, as its unique_ptr needs for deletion.
CommandLine::~CommandLine() = default;

VerbOptions& CommandLine::Global() { return *state_->global; }

VerbOptions& CommandLine::AddVerb(VerbText text) {
    CLI::App* app = state_->app.add_subcommand(text.name, text.summary);
    auto options = std::make_unique<VerbOptions>(*app);
    // Taken before the pointer is moved into the entry; the object itself does not move.
    VerbOptions& shown = *options;
    state_->verbs.push_back(VerbEntry{std::move(text), app, std::move(options)});
    return shown;
}

const std::string& CommandLine::Verb() const { return state_->chosen; }

std::optional<int> CommandLine::Read(const std::vector<std::string>& words) {
    State& s = *state_;
    // CLI11 hands a "--" that follows a verb's last needed operand on to the
    // program, which then takes the rest for unknown options; the mark keeps
    // every word after it an operand wherever it stands.
    std::vector<std::string> marked;
    bool operandsOnly = false;
    for (const std::string& word : words) {
        if (!operandsOnly && word == "--") {
            operandsOnly = true;
        } else {
            marked.push_back(operandsOnly ? kOperandMark + word : word);
        }
    }
    if (words == std::vector<std::string>{"--manual"}) {
        std::fputs(Manual().c_str(), stdout);
        return 0;
    }
    std::vector<std::string> reversed(marked.rbegin(), marked.rend());
    const auto chosenVerb = [&s]() -> const VerbEntry* {
        const std::vector<CLI::App*> selected = s.app.get_subcommands();
        return selected.empty() ? nullptr : s.Find(selected.front()->get_name());
    };
    try {
        s.app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        const VerbEntry* verb = chosenVerb();
        std::fputs(Help(verb != nullptr ? verb->text.name : "").c_str(), stdout);
        return 0;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(Help("").c_str(), stdout);
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::printf("%s %s\n", s.program.name.c_str(), s.program.version.c_str());
        return 0;
    } catch (const CLI::ParseError& error) {
        const VerbEntry* verb = chosenVerb();
        std::vector<std::string> extras =
            verb != nullptr ? verb->app->remaining() : std::vector<std::string>{};
        if (extras.empty()) extras = s.app.remaining();
        const std::string name = verb != nullptr ? verb->text.name : "";
        return s.Fault(name, Problem(error, extras, verb != nullptr || !s.program.verbs),
                       UsageLine(name));
    }

    if (!s.program.verbs) return std::nullopt;
    const VerbEntry* verb = chosenVerb();
    if (verb == nullptr) return s.Fault("", "a verb is needed", UsageLine(""));
    if (verb == &*s.help) {
        if (!s.helpTopic) {
            std::fputs(Help("").c_str(), stdout);
            return 0;
        }
        if (s.Find(*s.helpTopic) == nullptr || s.helpTopic->empty())
            return s.Fault("", "unknown verb " + *s.helpTopic, UsageLine(""));
        std::fputs(Help(*s.helpTopic).c_str(), stdout);
        return 0;
    }
    if (std::vector<std::string>* passedOn = verb->options->passedOn()) {
        passedOn->clear();
        for (const std::string& word : verb->app->remaining())
            passedOn->push_back(DropOperandMark(word));
    }
    s.chosen = verb->text.name;
    return std::nullopt;
}

std::string CommandLine::UsageLine(std::string_view verb) const {
    const State& s = *state_;
    // An empty or unknown name gets the program's own usage, so callers can pass the name of a
    // verb that was not found.
    if (const VerbEntry* found = s.Find(verb); found != nullptr && !verb.empty()) {
        std::string line = s.program.name + " " + found->text.name;
        if (!found->text.usage.empty()) line += " " + found->text.usage;
        return line;
    }
    return s.program.name + " " + s.program.usage;
}

int CommandLine::UsageFault(std::string_view verb, std::string_view problem) const {
    return state_->Fault(std::string(verb), std::string(problem), UsageLine(verb));
}

std::string CommandLine::Help(std::string_view verb) const {
    const State& s = *state_;
    HelpPage page;
    std::vector<HelpEntry> standard{{"-h, --help", kHelpText}};
    const VerbEntry* found = verb.empty() ? nullptr : s.Find(verb);
    if (found == nullptr) {
        const std::string& name = s.program.name;
        page.summary = s.program.summary;
        page.footer = FooterWithExitStatus(s.program);
        HelpSection options{"options", s.global->optionHelp(), false};
        options.entries.insert(options.entries.end(), standard.begin(), standard.end());
        options.entries.push_back({"--version", "show the version and exit"});
        if (!s.program.verbs) {
            page.usage = {UsageLine(""), name + " --help | " + name + " --version"};
            page.sections = {HelpSection{"operands", s.global->operandHelp(), false},
                             std::move(options)};
            return FormatHelp(page);
        }
        page.usage = {UsageLine(""),
                      name + " help VERB | " + name + " VERB --help | " + name + " --version"};
        HelpSection verbs{"verbs", {}, true};
        for (const VerbEntry* listed : s.Listed())
            verbs.entries.push_back({UsageLine(listed->text.name), listed->text.summary});
        page.sections = {std::move(verbs), std::move(options)};
        return FormatHelp(page);
    }
    page.usage = {UsageLine(found->text.name)};
    page.summary = found->text.summary;
    if (!found->text.description.empty()) page.summary += "\n\n" + found->text.description;
    HelpSection options{"options", found->options->optionHelp(), false};
    options.entries.insert(options.entries.end(), standard.begin(), standard.end());
    page.sections = {HelpSection{"operands", found->options->operandHelp(), false},
                     std::move(options),
                     HelpSection{"options of " + s.program.name, s.global->optionHelp(), false}};
    return FormatHelp(page);
}

std::string CommandLine::Manual() const {
    const State& s = *state_;
    const std::string& name = s.program.name;
    ManualPage page{name, s.program.version, ManualSummary(s.program.summary)};
    page.synopsis = {UsageLine("")};
    page.description = s.program.summary;
    if (!s.program.footer.empty()) page.description += "\n\n" + s.program.footer;
    page.operands = s.global->operandHelp();
    page.options = s.global->optionHelp();
    page.options.push_back({"-h, --help", kHelpText});
    page.options.push_back({"--version", "show the version and exit"});
    if (s.program.verbs) {
        for (const VerbEntry* listed : s.Listed()) {
            page.synopsis.push_back(UsageLine(listed->text.name));
            std::string description = listed->text.summary;
            if (!listed->text.description.empty()) description += "\n\n" + listed->text.description;
            page.verbs.push_back({UsageLine(listed->text.name), description,
                                  listed->options->operandHelp(), listed->options->optionHelp()});
        }
        page.synopsis.push_back(name + " VERB --help");
    } else {
        page.synopsis.push_back(name + " --help");
    }
    page.synopsis.push_back(name + " --version");
    page.exitStatus = s.program.exitStatus;
    return FormatManual(page);
}

}  // namespace kelvo::verbs
