// The `handheld` command: the emulated handheld's tool. Each verb lives in
// its own verb_<name>.cpp and registers itself (see verb_registry.h).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "verb_registry.h"

namespace {

// The name it was started by: `handheld` in the build tree, `kelvo-handheld`
// as installed; its help and faults say that name.
std::string ProgramName(const char* argv0) {
    const std::string name =
        argv0 != nullptr ? std::filesystem::path(argv0).filename().string() : "";
    return name.empty() ? "handheld" : name;
}

}  // namespace

int main(int argc, char** argv) {
    kelvo::verbs::ProgramText program{ProgramName(argv[0]), KELVO_VERSION, "VERB DIR ...",
                                      "The emulated handheld's tool: make a handheld folder, "
                                      "look into it and change it, and serve its remote API.",
                                      "The verb run passes on the exit code of the device "
                                      "process."};
    program.exitStatus = {{"0", "success"}, {"1", "failure"}, {"2", "bad usage"}};
    kelvo::verbs::CommandLine line(std::move(program));
    const auto runners = kelvo::verbs::DeclareVerbs<handheld::cli::Session>(line);
    if (const std::optional<int> code = line.Read(std::vector<std::string>(argv + 1, argv + argc)))
        return *code;
    handheld::cli::Session session;
    return runners.at(line.Verb())(session);
}
