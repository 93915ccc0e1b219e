// The connection manager in the `handheld` command:
//   handheld new DIR [--trust CERT.pem]  (setup step) the standard
//       destinations and the package certificate as trusted, and the
//       certificates of CERT.pem too (for test signers);
//   handheld net DIR    RAS entries, connections, destinations and proxy
//       entries, one per line ("ras NAME", "connection NAME",
//       "destination NAME DESTID", "proxy NAME");
//   handheld net DIR provision DEVICEPATH  applies a package in this
//       process, printing why when it is refused (exit code as the
//       provisioning process's).
#include <fstream>
#include <iostream>
#include <sstream>

#include "handheld/connmgr/phone_book.h"
#include "handheld/connmgr/places.h"
#include "handheld/connmgr/provisioner.h"
#include "handheld/connmgr/setup.h"
#include "handheld/core/text.h"
#include "verb_registry.h"

namespace handheld::cli {
namespace {

constexpr const char* kVerb = "net";

class ConnectionManagerStep : public SetupStep {
public:
    bool Configure(NewOptions& options, std::string& error) override {
        bool missing = false;
        if (auto file = options.Value("--trust", &missing)) {
            std::ifstream in(*file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            if (!in || text.str().find("-----BEGIN CERTIFICATE-----") == std::string::npos) {
                error = "--trust " + *file + ": not a PEM certificate";
                return false;
            }
            extraPem_ += text.str();
        }
        if (missing) {
            error = "--trust needs a certificate file";
            return false;
        }
        return true;
    }

    bool Apply(Handheld& handheld, std::string& error) override {
        if (!connmgr::SetUpConnectionManager(handheld) ||
            (!extraPem_.empty() && !connmgr::TrustCertificates(handheld, extraPem_))) {
            error = "cannot set up the connection manager";
            return false;
        }
        return true;
    }

private:
    std::string extraPem_;
};

const SetupStepRegistration kConnectionManager{
    30, "connmgr", [] { return std::make_unique<ConnectionManagerStep>(); }};

void PrintSubkeys(Registry& registry, std::uint32_t hive, std::u16string_view path,
                  const char* label, bool withDestId) {
    RegKey key;
    if (registry.OpenKey(hive, path, key) != ERROR_SUCCESS) return;
    std::u16string name;
    for (std::uint32_t i = 0; key.EnumKey(i, name) == ERROR_SUCCESS; ++i) {
        std::cout << label << ' ' << ToUtf8(name);
        RegKey child;
        std::u16string destId;
        if (withDestId && key.OpenKey(name, child) == ERROR_SUCCESS &&
            child.QueryString(u"DestId", destId) == ERROR_SUCCESS)
            std::cout << ' ' << ToUtf8(destId);
        std::cout << '\n';
    }
}

int RunNet(const Args& args) {
    if (args.empty() || (args.size() != 1 && !(args.size() == 3 && args[1] == "provision")))
        return UsageError(kVerb);
    auto handheld = OpenHandheld(kVerb, args[0]);
    if (!handheld) return kExitFailure;
    if (args.size() == 3) {
        std::string why;
        const int result = connmgr::ProvisionPackage(*handheld, ToUtf16(args[2]), &why);
        if (result != connmgr::kProvisioned) std::cerr << "handheld net: " << why << '\n';
        return result;
    }
    Registry& registry = handheld->registry();
    PrintSubkeys(registry, HKEY_CURRENT_USER, connmgr::kRasBookKey, "ras", false);
    PrintSubkeys(registry, HKEY_LOCAL_MACHINE, connmgr::kGprsConnectionsKey, "connection", false);
    PrintSubkeys(registry, HKEY_LOCAL_MACHINE, connmgr::kDestinationsKey, "destination", true);
    PrintSubkeys(registry, HKEY_LOCAL_MACHINE, connmgr::kProxyProviderKey, "proxy", false);
    return 0;
}

const VerbRegistration kNet{
    WordsVerb({kVerb, "DIR [provision DEVICEPATH]",
               "the connection manager's entries, or apply a provisioning package"},
              "provision DEVICEPATH", RunNet)};

}  // namespace
}  // namespace handheld::cli
