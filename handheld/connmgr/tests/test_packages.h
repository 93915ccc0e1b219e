// Helpers of the connection manager's tests: the committed packages, and
// packages signed at test time with a throwaway key (never a real one).
#pragma once

#include <kelvo/testing/temp_folder.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace handheld::connmgr::testing {

// desktop/resources/packages, its certificate, one package by id.
std::filesystem::path CommittedPackagesDir();
std::string CommittedCertificatePem();
std::vector<std::uint8_t> CommittedPackage(int id);

// A key and self-signed code-signing certificate in a fresh temp folder,
// removed with the object.
class ThrowawaySigner {
public:
    ThrowawaySigner();
    ~ThrowawaySigner();
    ThrowawaySigner(const ThrowawaySigner&) = delete;
    ThrowawaySigner& operator=(const ThrowawaySigner&) = delete;

    std::string CertificatePem() const;
    // A package holding `xml` as "_setup.xml", signed with this key.
    std::vector<std::uint8_t> SignedPackage(const std::string& xml) const;
    // The same cabinet without a signature.
    std::vector<std::uint8_t> UnsignedCabinet(const std::string& xml) const;

private:
    kelvo::testing::TempFolder dir_{"kelvo-signer"};
};

}  // namespace handheld::connmgr::testing
