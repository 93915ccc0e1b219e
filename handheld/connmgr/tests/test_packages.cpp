/*
 * Reads the committed packages from disk and makes new ones with the openssl, gcab and
 * osslsigncode command-line tools. A signer keeps its key and certificate in its temp folder and
 * builds in a "work" subfolder there, which its calls share, so they must not overlap.
 */
#include "test_packages.h"

#include <gtest/gtest.h>
#include <kelvo/testing/test_files.h>

#include <cstdlib>
#include <fstream>

namespace handheld::connmgr::testing {
namespace fs = std::filesystem;
using kelvo::testing::ReadBytes;
using kelvo::testing::ReadText;

namespace {
void Run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    // A failing tool throws here, so no test goes on with a missing file.
    if (status != 0) throw std::runtime_error("command failed: " + command);
}

std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}
}  // namespace

fs::path CommittedPackagesDir() { return KELVO_PACKAGES_DIR; }
std::string CommittedCertificatePem() {
    return ReadText(CommittedPackagesDir() / "kelvo-packages.crt");
}
std::vector<std::uint8_t> CommittedPackage(int id) {
    return ReadBytes(CommittedPackagesDir() / ("cpf_" + std::to_string(id) + ".cpf"));
}

ThrowawaySigner::ThrowawaySigner() {
    // -nodes leaves the key without a passphrase, so signing never stops to ask for one.
    Run("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj /CN=Throwaway"
        " -addext extendedKeyUsage=codeSigning -keyout " +
        Quoted(dir_ / "key.pem") + " -out " + Quoted(dir_ / "cert.pem"));
}

ThrowawaySigner::~ThrowawaySigner() = default;

std::string ThrowawaySigner::CertificatePem() const { return ReadText(dir_ / "cert.pem"); }

std::vector<std::uint8_t> ThrowawaySigner::UnsignedCabinet(const std::string& xml) const {
    const fs::path work = dir_ / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    // The temporary stream closes at the end of this statement, so the XML is on disk before gcab
    // reads it.
    std::ofstream(work / "_setup.xml", std::ios::binary) << xml;
    Run("cd " + Quoted(work) + " && gcab --create --zip --nopath package.cab _setup.xml");
    return ReadBytes(work / "package.cab");
}

std::vector<std::uint8_t> ThrowawaySigner::SignedPackage(const std::string& xml) const {
    // Called for the package.cab it leaves in "work"; the returned bytes are not needed.
    UnsignedCabinet(xml);
    const fs::path work = dir_ / "work";
    Run("osslsigncode sign -h sha256 -certs " + Quoted(dir_ / "cert.pem") + " -key " +
        Quoted(dir_ / "key.pem") + " -in " + Quoted(work / "package.cab") + " -out " +
        Quoted(work / "package.cpf"));
    return ReadBytes(work / "package.cpf");
}

}  // namespace handheld::connmgr::testing
