// The code-signing check of a provisioning package: its PKCS #7 signature
// must be Authenticode SignedData over this cabinet, made by a code-signing
// certificate that chains to one of the handheld's trusted certificates.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "handheld/connmgr/cabinet.h"

namespace handheld::connmgr {

// The cabinet bytes the signature's digest covers, in order: every byte
// before the signature except the ones signing itself changes (reserved1,
// iCabinet, the reserve sizes and the signature's place).
std::vector<std::uint8_t> SignedCabinetBytes(std::span<const std::uint8_t> package,
                                             const CabinetLayout& layout);

// `trustedPem` holds one or more PEM certificates. False with a short reason
// in `why` unless the signature is good and trusted.
bool VerifyPackageSignature(std::span<const std::uint8_t> package, const CabinetLayout& layout,
                            std::string_view trustedPem, std::string* why = nullptr);

}  // namespace handheld::connmgr
