#include "test_packages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace handheld::connmgr::testing {
namespace fs = std::filesystem;

namespace {
void Run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    if (status != 0) throw std::runtime_error("command failed: " + command);
}

std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    quoted += path.string();
    quoted += '\'';
    return quoted;
}
}  // namespace

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    const std::string text = ReadText(file);
    return {text.begin(), text.end()};
}

fs::path CommittedPackagesDir() { return KELVO_PACKAGES_DIR; }
std::string CommittedCertificatePem() {
    return ReadText(CommittedPackagesDir() / "kelvo-packages.crt");
}
std::vector<std::uint8_t> CommittedPackage(int id) {
    return ReadBytes(CommittedPackagesDir() / ("cpf_" + std::to_string(id) + ".cpf"));
}

ThrowawaySigner::ThrowawaySigner() {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("connmgr-signer-" + std::to_string(random()));
    fs::create_directories(dir_);
    Run("openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj /CN=Throwaway"
        " -addext extendedKeyUsage=codeSigning -keyout " +
        Quoted(dir_ / "key.pem") + " -out " + Quoted(dir_ / "cert.pem"));
}

ThrowawaySigner::~ThrowawaySigner() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

std::string ThrowawaySigner::CertificatePem() const { return ReadText(dir_ / "cert.pem"); }

std::vector<std::uint8_t> ThrowawaySigner::UnsignedCabinet(const std::string& xml) const {
    const fs::path work = dir_ / "work";
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "_setup.xml", std::ios::binary) << xml;
    Run("cd " + Quoted(work) + " && gcab --create --zip --nopath package.cab _setup.xml");
    return ReadBytes(work / "package.cab");
}

std::vector<std::uint8_t> ThrowawaySigner::SignedPackage(const std::string& xml) const {
    UnsignedCabinet(xml);
    const fs::path work = dir_ / "work";
    Run("osslsigncode sign -h sha256 -certs " + Quoted(dir_ / "cert.pem") + " -key " +
        Quoted(dir_ / "key.pem") + " -in " + Quoted(work / "package.cab") + " -out " +
        Quoted(work / "package.cpf"));
    return ReadBytes(work / "package.cpf");
}

}  // namespace handheld::connmgr::testing
