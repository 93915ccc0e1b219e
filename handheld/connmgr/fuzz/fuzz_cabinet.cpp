// Fuzzes the package reader: layout, signature check and unpacking of
// arbitrary bytes, trusting the committed package certificate.
#include <cstddef>
#include <cstdint>
#include <span>

#include "handheld/connmgr/cabinet.h"
#include "handheld/connmgr/provisioner.h"
#include "handheld/connmgr/signature.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace handheld::connmgr;
    const std::span<const std::uint8_t> package(data, size);
    const auto layout = ReadCabinetLayout(package);
    if (!layout) return 0;
    VerifyPackageSignature(package, *layout, BuiltInTrustedCertificate());
    // Unpacking runs after the check in the product; here it runs anyway so
    // damaged cabinets that pass the layout reach the decompressor.
    ExtractSetupXml(package, *layout);
    return 0;
}
