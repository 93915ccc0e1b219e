// The provisioning of one package on a handheld, as the `handheld-provision`
// device process runs it: read, check the layout, check the signature
// against the handheld's trusted certificates, unpack, parse, apply. Any
// failure before the apply changes nothing; a failing apply writes nothing.
//
// Faults read here:
//   "connmgr.provision.delay" = N     processing takes N ms longer.
//   "connmgr.provision.failafter" = N the write of index N fails (nothing
//                                     is written).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "handheld/core/faults.h"

namespace handheld {
class Handheld;
}

namespace handheld::connmgr {

// The faults above, for `handheld fault`.
inline constexpr std::array kProvisionFaults{
    KnownFault{"connmgr.provision.delay", FaultArgument::kNone, "", "MS",
               "provisioning a package takes MS ms longer"},
    KnownFault{"connmgr.provision.failafter", FaultArgument::kNone, "", "N",
               "the write of index N fails (nothing is written)"},
};

// Exit codes of the provisioning process.
enum ProvisionResult : int {
    kProvisioned = 0,
    kBadArguments = 1,
    kPackageUnreadable = 2,
    kPackageRefused = 3,  // not a package, damaged, unsigned or not trusted
    kDocumentRefused = 4,
    kApplyFailed = 5,
};

// The certificates the handheld trusts, PEM, in its folder.
std::filesystem::path TrustedCertificatesFile(const Handheld& handheld);
// Adds PEM certificates to the trusted ones.
bool TrustCertificates(const Handheld& handheld, std::string_view pem);
// The certificate of the packages the desktop program carries.
std::string_view BuiltInTrustedCertificate();

ProvisionResult ProvisionPackage(Handheld& handheld, std::u16string_view devicePath,
                                 std::string* why = nullptr);

}  // namespace handheld::connmgr
