// handheld-provision: the device process the shell starts for a ".cpf"
// package. Its command line is the package's device path; its exit code
// tells whether the package was applied (0) or why not.
#include <iostream>

#include "handheld/connmgr/provisioner.h"
#include "handheld/core/handheld.h"
#include "handheld/core/processes.h"
#include "handheld/core/text.h"

int main(int argc, char** argv) {
    using namespace handheld::connmgr;
    const std::u16string package = handheld::CommandLineFromArgs(argc, argv);
    std::string error;
    auto device = handheld::Handheld::FromEnvironment(&error);
    if (!device || package.empty()) {
        std::cerr << "handheld-provision: " << (device ? "no package given" : error) << '\n';
        return kBadArguments;
    }
    std::string why;
    const ProvisionResult result = ProvisionPackage(*device, package, &why);
    if (result != kProvisioned)
        std::cerr << "handheld-provision: " << handheld::ToUtf8(package) << ": " << why << '\n';
    return result;
}
