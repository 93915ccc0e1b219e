/*
 * Decides whether a package's signature is good, trusted and made for this very cabinet.
 * VerifyPackageSignature parses the PKCS #7 blob behind the cabinet, takes the claimed cabinet
 * digest out of its content, and has OpenSSL check the signature over that content and the chain
 * to the trusted certificates. It then hashes the bytes picked by SignedCabinetBytes and compares
 * the result with the claim. Both halves are needed: the signature vouches only for the content,
 * and the digest ties the content to the cabinet.
 */
#include <openssl/asn1.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "handheld/connmgr/signature.h"
#include "openssl_ptr.h"

namespace handheld::connmgr {
namespace {

using detail::Asn1ObjectPtr;
using detail::BioPtr;
using detail::Pkcs7Ptr;
using detail::X509Ptr;
using detail::X509StackPtr;
using detail::X509StorePtr;

// The content type the PKCS #7 must carry; the identifier below it is the one expected inside that
// content.
constexpr const char* kSpcIndirectData = "1.3.6.1.4.1.311.2.1.4";
constexpr const char* kSpcCabData = "1.3.6.1.4.1.311.2.1.25";

bool Refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    // OpenSSL keeps errors in a queue per thread; emptying it stops a refusal here from showing up
    // in a later, unrelated call.
    ERR_clear_error();
    return false;
}

// One DER element: its tag and the span of its contents.
struct DerElement {
    // `body` points into the parsed buffer, so an element is valid only as long as that buffer is.
    int tag = 0;
    const unsigned char* body = nullptr;
    long length = 0;
};

// Reads the element at `p` (at most `left` bytes) and moves past it.
bool ReadDer(const unsigned char*& p, long& left, DerElement& out) {
    // For a 260-byte element with a 4-byte header, `length` becomes 256, `p` moves on by 260 and
    // `left` drops by 260. Callers test `left` for 0 to refuse trailing bytes.
    const unsigned char* start = p;
    int cls = 0;
    const int info = ASN1_get_object(&p, &out.length, &out.tag, &cls, left);
    // Bit 0x80 is how ASN1_get_object reports an error. Context-specific and other non-universal
    // tags are refused as well, since none occurs where this reader is used.
    if ((info & 0x80) != 0 || cls != V_ASN1_UNIVERSAL) return false;
    const long header = p - start;
    if (out.length < 0 || out.length > left - header) return false;
    out.body = p;
    p += out.length;
    left -= header + out.length;
    return true;
}

// Compares the encoded identifier bytes, lengths first so that memcmp stays inside both. A null
// `expected`, as after a failed lookup, matches nothing.
bool IsObject(const DerElement& element, const ASN1_OBJECT* expected) {
    if (element.tag != V_ASN1_OBJECT || !expected) return false;
    const auto length = static_cast<long>(OBJ_length(expected));
    return length == element.length && std::memcmp(OBJ_get0_data(expected), element.body,
                                                   static_cast<std::size_t>(length)) == 0;
}

// The 1 makes OBJ_txt2obj accept just the dotted form, not names.
bool IsOid(const DerElement& element, const char* dotted) {
    Asn1ObjectPtr expected(OBJ_txt2obj(dotted, 1));
    return IsObject(element, expected.get());
}

// The digest named in SpcIndirectDataContent, and its value.
struct ClaimedDigest {
    // Points to OpenSSL's own digest description and is not freed here; null means that no
    // accepted algorithm was found.
    const EVP_MD* md = nullptr;
    std::vector<std::uint8_t> value;
};

// SpcIndirectDataContent ::= SEQUENCE { data SEQUENCE { type OID, value ANY },
//                                       messageDigest SEQUENCE { AlgorithmIdentifier, OCTET STRING
//                                       } }
bool ReadIndirectData(const unsigned char* der, long length, ClaimedDigest& out, std::string* why) {
    DerElement outer, data, type, digestInfo, algorithm, algorithmOid, digest;
    const unsigned char* p = der;
    long left = length;
    // Nothing may follow the outer sequence, hence the test that `left` is 0.
    if (!ReadDer(p, left, outer) || outer.tag != V_ASN1_SEQUENCE || left != 0)
        return Refuse(why, "signed content is not a sequence");
    p = outer.body;
    left = outer.length;
    if (!ReadDer(p, left, data) || data.tag != V_ASN1_SEQUENCE || !ReadDer(p, left, digestInfo) ||
        digestInfo.tag != V_ASN1_SEQUENCE || left != 0)
        return Refuse(why, "signed content is not indirect data");
    const unsigned char* q = data.body;
    long dataLeft = data.length;
    // Just the type is read from the data part; its value is left unexamined, as the later
    // comparison rests on the digest alone.
    if (!ReadDer(q, dataLeft, type) || !IsOid(type, kSpcCabData))
        return Refuse(why, "signature is not made for a cabinet");
    q = digestInfo.body;
    long infoLeft = digestInfo.length;
    if (!ReadDer(q, infoLeft, algorithm) || algorithm.tag != V_ASN1_SEQUENCE ||
        !ReadDer(q, infoLeft, digest) || digest.tag != V_ASN1_OCTET_STRING || infoLeft != 0)
        return Refuse(why, "signed digest is malformed");
    const unsigned char* a = algorithm.body;
    long algorithmLeft = algorithm.length;
    if (!ReadDer(a, algorithmLeft, algorithmOid) || algorithmOid.tag != V_ASN1_OBJECT)
        return Refuse(why, "signed digest has no algorithm");
    // This list is the whole set of accepted digests; SHA-1 and MD5 fall through and leave `md`
    // null.
    for (const int nid : {NID_sha256, NID_sha384, NID_sha512}) {
        if (IsObject(algorithmOid, OBJ_nid2obj(nid))) {
            out.md = EVP_get_digestbynid(nid);
            break;
        }
    }
    if (!out.md) return Refuse(why, "signed digest uses a weak or unknown algorithm");
    // SHA-256 requires 32 bytes, for example, so a shortened digest cannot pass as a match on
    // fewer bytes.
    if (digest.length != EVP_MD_get_size(out.md))
        return Refuse(why, "signed digest has the wrong size");
    out.value.assign(digest.body, digest.body + digest.length);
    return true;
}

// Returns null when no certificate could be added, which the caller reports as a refusal, so an
// empty trust file trusts nothing.
X509StorePtr TrustedStore(std::string_view pem) {
    X509StorePtr store(X509_STORE_new());
    // BIO_new_mem_buf takes its length as an int, so longer text must be refused before the cast.
    if (!store || pem.size() > INT_MAX) return nullptr;
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!bio) return nullptr;
    int added = 0;
    // Reading ends at the first block that gives no certificate, be it the end of the text or a
    // malformed one; certificates added before it stay in the store.
    while (X509Ptr cert{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) {
        // The store takes its own reference, so `cert` can release its own at the end of each
        // pass.
        if (X509_STORE_add_cert(store.get(), cert.get()) == 1) ++added;
    }
    ERR_clear_error();  // the end of the PEM text reads as an error
    if (added == 0) return nullptr;
    // Code signing is checked on the signer below; the chain itself only
    // has to lead to a trusted certificate.
    X509_STORE_set_purpose(store.get(), X509_PURPOSE_ANY);
    return store;
}

// Requires exactly one signer, so there is no question whose key usage counts. The signer
// certificate is borrowed from `p7`.
bool SignersMaySignCode(PKCS7* p7) {
    X509StackPtr signers(PKCS7_get0_signers(p7, nullptr, 0));
    if (!signers || sk_X509_num(signers.get()) != 1) return false;
    X509* signer = sk_X509_value(signers.get(), 0);
    return (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN) != 0;
}

}  // namespace

std::vector<std::uint8_t> SignedCabinetBytes(std::span<const std::uint8_t> package,
                                             const CabinetLayout& layout) {
    // The last piece starts at 56, so a smaller offset would wrap its length. The empty result
    // makes the caller refuse the package.
    if (layout.signatureOffset > package.size() || layout.signatureOffset < 60) return {};
    const std::span<const std::uint8_t> pieces[] = {
        package.subspan(0, 4),   // "MSCF"
        package.subspan(8, 26),  // cbCabinet .. setID
        package.subspan(
            56, layout.signatureOffset - 56),  // the reserve's last word, folder, file, data
    };
    // With the signature at 1000 the pieces are 4 + 26 + 944 = 974 bytes; the 26 left out are
    // bytes 4 to 7 and 34 to 55.
    std::size_t size = 0;
    for (const auto& piece : pieces) size += piece.size();
    std::vector<std::uint8_t> bytes(size);
    auto out = bytes.begin();
    for (const auto& piece : pieces) out = std::copy(piece.begin(), piece.end(), out);
    return bytes;
}

bool VerifyPackageSignature(std::span<const std::uint8_t> package, const CabinetLayout& layout,
                            std::string_view trustedPem, std::string* why) {
    // Repeats the layout's promise about the signature's place, because the pointers below are
    // built from these fields.
    if (layout.signatureOffset > package.size() ||
        package.size() - layout.signatureOffset != layout.signatureBytes ||
        layout.signatureBytes > INT_MAX)
        return Refuse(why, "no signature");
    X509StorePtr store = TrustedStore(trustedPem);
    if (!store) return Refuse(why, "no trusted certificates");

    const unsigned char* p = package.data() + layout.signatureOffset;
    const unsigned char* end = p + layout.signatureBytes;
    // d2i_PKCS7 moves `p` past what it parsed, so what remains up to `end` is the padding checked
    // next.
    Pkcs7Ptr p7(d2i_PKCS7(nullptr, &p, static_cast<long>(layout.signatureBytes)));
    // The signer pads the signature to a multiple of 8 bytes with zeros.
    if (!p7 || end - p >= 8 || std::any_of(p, end, [](unsigned char c) { return c != 0; }))
        return Refuse(why, "signature is not PKCS #7");
    if (!PKCS7_type_is_signed(p7.get()) || !p7->d.sign || !p7->d.sign->contents)
        return Refuse(why, "signature is not signed data");
    PKCS7* contents = p7->d.sign->contents;
    Asn1ObjectPtr indirect(OBJ_txt2obj(kSpcIndirectData, 1));
    if (!indirect || !contents->type || OBJ_cmp(contents->type, indirect.get()) != 0 ||
        !contents->d.other || contents->d.other->type != V_ASN1_SEQUENCE ||
        !contents->d.other->value.sequence)
        return Refuse(why, "signature does not hold indirect data");
    // OpenSSL keeps a sequence it does not interpret as its full DER encoding, header included,
    // which is why ReadIndirectData starts by reading an outer sequence.
    const ASN1_STRING* content = contents->d.other->value.sequence;

    ClaimedDigest claimed;
    // The claim is only read here; it means nothing until PKCS7_verify has accepted the signature
    // over the same content.
    if (!ReadIndirectData(ASN1_STRING_get0_data(content), ASN1_STRING_length(content), claimed,
                          why))
        return false;

    // The signer's digest covers the content octets without their SEQUENCE header.
    const unsigned char* body = ASN1_STRING_get0_data(content);
    long bodyLength = ASN1_STRING_length(content);
    DerElement outer;
    if (!ReadDer(body, bodyLength, outer)) return Refuse(why, "signed content is malformed");
    // A buffer filter over the memory BIO: PKCS7_verify copies a bare memory
    // BIO into one of its own and loses that copy when the signed data is bad.
    BIO* memory = BIO_new_mem_buf(outer.body, static_cast<int>(outer.length));
    BIO* buffer = memory ? BIO_new(BIO_f_buffer()) : nullptr;
    // If the buffer could not be made, `memory` has no owner yet and is freed here. Otherwise
    // BIO_push joins the two and BioPtr frees the whole chain.
    if (!buffer) BIO_free(memory);
    BioPtr signedContent(buffer ? BIO_push(buffer, memory) : nullptr);
    // The signer's certificate is looked up among those in the PKCS #7 itself, and the store
    // decides whether it is trusted. PKCS7_BINARY keeps the content from being treated as text.
    if (!signedContent || PKCS7_verify(p7.get(), nullptr, store.get(), signedContent.get(), nullptr,
                                       PKCS7_BINARY) != 1)
        return Refuse(why, "signature is not good or not trusted");
    if (!SignersMaySignCode(p7.get())) return Refuse(why, "signer may not sign code");

    const std::vector<std::uint8_t> covered = SignedCabinetBytes(package, layout);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (covered.empty() ||
        EVP_Digest(covered.data(), covered.size(), digest, &digestLength, claimed.md, nullptr) != 1)
        return Refuse(why, "cannot compute the digest");
    // The sizes are compared first so that CRYPTO_memcmp reads inside both buffers.
    if (digestLength != claimed.value.size() ||
        CRYPTO_memcmp(digest, claimed.value.data(), digestLength) != 0)
        return Refuse(why, "the cabinet does not match its signature");
    ERR_clear_error();
    return true;
}

}  // namespace handheld::connmgr
