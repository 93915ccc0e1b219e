// The package reader as the provisioning process uses it: layout, then
// signature, then unpacking. Every way of damaging a package must stop it
// before anything is unpacked.
#include <gtest/gtest.h>

#include <string>

#include "handheld/connmgr/cabinet.h"
#include "handheld/connmgr/signature.h"
#include "test_packages.h"

namespace handheld::connmgr {
namespace {

using testing::CommittedCertificatePem;
using testing::CommittedPackage;
using testing::ThrowawaySigner;

// True when the package passes both the layout and the signature check.
bool Accepted(const std::vector<std::uint8_t>& package, const std::string& trusted) {
    const auto layout = ReadCabinetLayout(package);
    return layout && VerifyPackageSignature(package, *layout, trusted);
}

class CommittedPackages : public ::testing::TestWithParam<int> {};

TEST_P(CommittedPackages, AreLaidOutSignedAndUnpack) {
    const auto package = CommittedPackage(GetParam());
    ASSERT_FALSE(package.empty());
    std::string why;
    const auto layout = ReadCabinetLayout(package, &why);
    ASSERT_TRUE(layout) << why;
    EXPECT_EQ(layout->signatureOffset + layout->signatureBytes, package.size());
    EXPECT_EQ(layout->dataBlocks, 1);
    EXPECT_TRUE(VerifyPackageSignature(package, *layout, CommittedCertificatePem(), &why)) << why;
    const auto xml = ExtractSetupXml(package, *layout, &why);
    ASSERT_TRUE(xml) << why;
    const std::string text(xml->begin(), xml->end());
    EXPECT_NE(text.find("<wap-provisioningdoc>"), std::string::npos);
    EXPECT_NE(text.find("CM_GPRSEntries"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(AllSix, CommittedPackages, ::testing::Range(1728, 1734));

// Any single changed bit anywhere in the cabinet is refused: the header
// bytes the digest leaves out are pinned by the layout check, all others by
// the signature. (Inside the signature, the envelope's version numbers and
// algorithm parameters are not authenticated by PKCS #7 itself.)
TEST(PackageTampering, EveryFlippedBitOfTheCabinetIsRefused) {
    const auto original = CommittedPackage(1728);
    const std::string trusted = CommittedCertificatePem();
    ASSERT_TRUE(Accepted(original, trusted));
    const auto layout = ReadCabinetLayout(original);
    ASSERT_TRUE(layout);
    for (std::size_t at = 0; at < layout->cabinetBytes; ++at) {
        for (const int bit : {0x01, 0x80}) {
            auto damaged = original;
            damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ bit);
            EXPECT_FALSE(Accepted(damaged, trusted)) << "byte " << at << " bit " << bit;
        }
    }
}

TEST(PackageTampering, AChangedSignatureValueIsRefused) {
    const auto original = CommittedPackage(1730);
    const std::string trusted = CommittedCertificatePem();
    // The signature value is the last element before the zero padding.
    std::size_t end = original.size();
    while (original[end - 1] == 0) --end;
    for (std::size_t at = end - 32; at < end; ++at) {
        auto damaged = original;
        damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ 0x10);
        EXPECT_FALSE(Accepted(damaged, trusted)) << "byte " << at;
    }
}

TEST(PackageTampering, CutOrExtendedFilesAreRefused) {
    const auto original = CommittedPackage(1729);
    const std::string trusted = CommittedCertificatePem();
    for (const std::size_t keep :
         {std::size_t{0}, std::size_t{59}, std::size_t{200}, original.size() - 1}) {
        EXPECT_FALSE(Accepted(
            {original.begin(), original.begin() + static_cast<std::ptrdiff_t>(keep)}, trusted))
            << keep;
    }
    auto longer = original;
    longer.push_back(0);
    EXPECT_FALSE(Accepted(longer, trusted));
}

TEST(PackageTrust, OnlyTheTrustedCertificatesCount) {
    const ThrowawaySigner stranger;
    const std::string xml = "<wap-provisioningdoc/>";
    const auto package = stranger.SignedPackage(xml);
    EXPECT_TRUE(Accepted(package, stranger.CertificatePem()));
    EXPECT_FALSE(Accepted(package, CommittedCertificatePem()));
    // Trusting several certificates trusts each of them.
    EXPECT_TRUE(Accepted(package, CommittedCertificatePem() + stranger.CertificatePem()));
    EXPECT_FALSE(Accepted(package, ""));
    EXPECT_FALSE(Accepted(package, "not a certificate"));
}

TEST(PackageTrust, UnsignedCabinetsAreRefused) {
    const ThrowawaySigner signer;
    std::string why;
    EXPECT_FALSE(ReadCabinetLayout(signer.UnsignedCabinet("<wap-provisioningdoc/>"), &why));
    EXPECT_FALSE(why.empty());
}

TEST(PackageTrust, ASignatureMovedToAnotherCabinetIsRefused) {
    const ThrowawaySigner signer;
    const auto first = signer.SignedPackage("<wap-provisioningdoc/>");
    const auto second = signer.SignedPackage("<wap-provisioningdoc version=\"1.0\"/>");
    const auto firstLayout = ReadCabinetLayout(first);
    const auto secondLayout = ReadCabinetLayout(second);
    ASSERT_TRUE(firstLayout && secondLayout);
    // The second cabinet with the first one's signature.
    std::vector<std::uint8_t> swapped(second.begin(), second.begin() + secondLayout->cabinetBytes);
    swapped.insert(swapped.end(), first.begin() + firstLayout->cabinetBytes, first.end());
    const auto layout = ReadCabinetLayout(swapped);
    ASSERT_TRUE(layout);  // the sizes still line up
    EXPECT_FALSE(VerifyPackageSignature(swapped, *layout, signer.CertificatePem()));
}

TEST(PackageContent, UnpacksExactlyWhatWasPacked) {
    const ThrowawaySigner signer;
    std::string xml = "<wap-provisioningdoc>";
    for (int i = 0; i < 400; ++i) xml += "<characteristic type=\"x" + std::to_string(i) + "\"/>";
    xml += "</wap-provisioningdoc>";
    const auto package = signer.SignedPackage(xml);
    const auto layout = ReadCabinetLayout(package);
    ASSERT_TRUE(layout);
    const auto unpacked = ExtractSetupXml(package, *layout);
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(std::string(unpacked->begin(), unpacked->end()), xml);
}

}  // namespace
}  // namespace handheld::connmgr
