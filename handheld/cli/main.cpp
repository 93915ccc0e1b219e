// The `handheld` command: the emulated handheld's tool. Each verb lives in
// its own verb_<name>.cpp and registers itself (see verb_registry.h).
#include <iostream>
#include <string>
#include <vector>

#include "verb_registry.h"

int main(int argc, char** argv) {
    using handheld::cli::Verbs;
    if (argc < 2) {
        std::cerr << "usage: handheld VERB DIR ... (verbs:";
        for (const auto& verb : Verbs()) std::cerr << ' ' << verb.name;
        std::cerr << ")\n";
        return handheld::cli::kExitUsage;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "help") {
        for (const auto& verb : Verbs()) std::cout << verb.usage << '\n';
        return 0;
    }
    const auto* verb = handheld::cli::FindVerb(name);
    if (verb == nullptr) {
        std::cerr << "handheld: unknown verb \"" << name << "\" (try handheld help)\n";
        return handheld::cli::kExitUsage;
    }
    const handheld::cli::Args args(argv + 2, argv + argc);
    return verb->run(args);
}
