/*
 * Takes a package file on the device from raw bytes to registry settings. ProvisionPackage reads
 * the file under a size limit, reads the cabinet layout, checks the signature against the PEM file
 * of trusted certificates, then unpacks, parses and applies the document. The stages need this
 * order, and the first one to fail decides both the result code and the reason text.
 * TrustCertificates adds to the same PEM file that the signature check reads.
 */
#include "handheld/connmgr/provisioner.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "handheld/connmgr/apply.h"
#include "handheld/connmgr/cabinet.h"
#include "handheld/connmgr/provisioning.h"
#include "handheld/connmgr/signature.h"
#include "handheld/core/handheld.h"

namespace handheld::connmgr {
namespace {

ProvisionResult Fail(std::string* why, ProvisionResult result, std::string reason) {
    if (why) *why = std::move(reason);
    return result;
}

std::optional<std::vector<std::uint8_t>> ReadPackage(Handheld& handheld,
                                                     std::u16string_view devicePath) {
    std::uint32_t error = 0;
    auto file = handheld.fileSystem().Open(devicePath, GENERIC_READ, OPEN_EXISTING, &error);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> block(64 * 1024);
    for (;;) {
        std::size_t count = 0;
        if (!file->Read(block, count)) return std::nullopt;
        if (count == 0) return bytes;
        bytes.insert(bytes.end(), block.begin(),
                     block.begin() + static_cast<std::ptrdiff_t>(count));
        // Checked after each block, so an oversized file is dropped at most one 64 KiB block past
        // the limit instead of being read to its end.
        if (bytes.size() > kMaxPackageBytes) return std::nullopt;
    }
}

// A missing file reads as empty text, which leaves the signature check no certificate to accept.
std::string ReadTrusted(const Handheld& handheld) {
    std::ifstream in(TrustedCertificatesFile(handheld), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::filesystem::path TrustedCertificatesFile(const Handheld& handheld) {
    return handheld.StateFile("trusted-certificates.pem");
}

bool TrustCertificates(const Handheld& handheld, std::string_view pem) {
    // Append mode keeps the certificates that were trusted before.
    std::ofstream out(TrustedCertificatesFile(handheld), std::ios::binary | std::ios::app);
    out << pem;
    // Without the closing newline the next PEM block would start on the last line of this one.
    if (!pem.empty() && pem.back() != '\n') out << '\n';
    return static_cast<bool>(out.flush());
}

ProvisionResult ProvisionPackage(Handheld& handheld, std::u16string_view devicePath,
                                 std::string* why) {
    Faults& faults = handheld.faults();
    if (const auto delay = faults.Number("connmgr.provision.delay", 0); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));

    const auto package = ReadPackage(handheld, devicePath);
    if (!package) return Fail(why, kPackageUnreadable, "package cannot be read");
    std::string reason;
    const auto layout = ReadCabinetLayout(*package, &reason);
    if (!layout) return Fail(why, kPackageRefused, reason);
    // Runs before ExtractSetupXml, so nothing is unpacked until the signature holds.
    if (!VerifyPackageSignature(*package, *layout, ReadTrusted(handheld), &reason))
        return Fail(why, kPackageRefused, reason);
    const auto xml = ExtractSetupXml(*package, *layout, &reason);
    if (!xml) return Fail(why, kPackageRefused, reason);
    const auto writes = ParseProvisioningDocument(*xml, &reason);
    if (!writes) return Fail(why, kDocumentRefused, reason);
    // The default of -1 means that no failure is injected.
    const long long failAfter = faults.Number("connmgr.provision.failafter", -1);
    if (ApplyRegistryWrites(handheld.registry(), *writes, failAfter) != ERROR_SUCCESS)
        return Fail(why, kApplyFailed, "the settings could not be written");
    return kProvisioned;
}

}  // namespace handheld::connmgr
