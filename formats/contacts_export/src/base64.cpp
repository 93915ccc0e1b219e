/*
 * Turns bytes into base64 text and back, for streams carried in cards. Both directions run on
 * tables made at compile time: one for single symbols, used at tails and around white space, and
 * one for 12 bits at a time, used for the long middle. Encoding appends to the caller's string;
 * decoding gives nothing at all when the text breaks a rule, not the bytes read so far.
 */
#include "base64.h"

#include <array>

namespace kelvo::contacts_export::detail {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// White space and '=' get -1 as well, so the decoder has to test for them before it looks here.
constexpr std::array<std::int8_t, 256> MakeIndex() {
    std::array<std::int8_t, 256> index{};
    index.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        index[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return index;
}
constexpr std::array<std::int8_t, 256> kIndex = MakeIndex();

// The two symbols of every 12 bits, so that three bytes take two looks.
constexpr std::array<std::array<char, 2>, 4096> MakePairs() {
    std::array<std::array<char, 2>, 4096> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
    return pairs;
}
constexpr std::array<std::array<char, 2>, 4096> kPairs = MakePairs();

// The 12 bits of every two symbols, -1 where either is none of the alphabet.
constexpr std::array<std::int16_t, 65536> MakePairIndex() {
    std::array<std::int16_t, 65536> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::int8_t high = kIndex[i >> 8];
        const std::int8_t low = kIndex[i & 255];
        pairs[i] =
            high < 0 || low < 0 ? std::int16_t{-1} : static_cast<std::int16_t>(high << 6 | low);
    }
    return pairs;
}
constexpr std::array<std::int16_t, 65536> kPairIndex = MakePairIndex();

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    AppendBase64(bytes, out);
    return out;
}

void AppendBase64(std::span<const std::uint8_t> bytes, std::string& out) {
    const std::size_t start = out.size();
    // The new part is filled with '=' up front, so the tail below writes just its symbols and the
    // padding is already there: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.resize(start + (bytes.size() + 2) / 3 * 4, '=');
    char* to = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n =
            std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        const std::array<char, 2>& high = kPairs[n >> 12];
        const std::array<char, 2>& low = kPairs[n & 4095];
        to[0] = high[0];
        to[1] = high[1];
        to[2] = low[0];
        to[3] = low[1];
        to += 4;
    }
    const std::size_t rest = bytes.size() - i;
    if (rest != 0) {
        // With one byte left, 0x4D, the top six bits are 19, 'T', the low two shifted up make 16,
        // 'Q', and the result is "TQ==".
        std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) n |= std::uint32_t{bytes[i + 1]} << 8;
        *to++ = kAlphabet[n >> 18];
        *to++ = kAlphabet[(n >> 12) & 63];
        if (rest == 2) *to = kAlphabet[(n >> 6) & 63];
    }
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
    // Sized for the most the text can hold, cut to what it held.
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    std::uint8_t* to = out.data();
    std::uint32_t n = 0;
    int bits = 0;
    std::size_t padding = 0;
    std::size_t symbols = 0;
    std::size_t at = 0;
    for (; at < text.size(); ++at) {
        // Whole quanta of the alphabet, the most of a picture, four at a time.
        if (bits == 0 && padding == 0) {
            const auto* symbol = reinterpret_cast<const unsigned char*>(text.data());
            const std::size_t from = at;
            while (text.size() - at >= 4) {
                const std::int16_t high = kPairIndex[symbol[at] << 8 | symbol[at + 1]];
                const std::int16_t low = kPairIndex[symbol[at + 2] << 8 | symbol[at + 3]];
                // -1 has the sign bit set, so one test covers both halves. The block is left
                // unread for the code below, which takes it symbol by symbol.
                if ((high | low) < 0) break;
                const std::uint32_t q = std::uint32_t(high) << 12 | std::uint32_t(low);
                to[0] = static_cast<std::uint8_t>(q >> 16);
                to[1] = static_cast<std::uint8_t>(q >> 8);
                to[2] = static_cast<std::uint8_t>(q);
                to += 3;
                at += 4;
            }
            symbols += at - from;
        }
        if (at == text.size()) break;
        const char c = text[at];
        if (IsSpace(c)) continue;
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        const std::int8_t value = kIndex[static_cast<unsigned char>(c)];
        // A symbol after padding is refused too, so '=' can stand at the end alone.
        if (value < 0 || padding != 0) return std::nullopt;
        ++symbols;
        n = (n << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *to++ = static_cast<std::uint8_t>(n >> bits);
        }
    }
    // The bits left over tell how the text ended: a last quantum of two symbols leaves 4, three
    // leave 2, a whole one 0. A lone symbol leaves 6, too few for a byte, and is refused below.
    out.resize(static_cast<std::size_t>(to - out.data()));
    // Unpadded input is taken as it comes; padding must complete a quantum.
    if (padding > 2 || (padding != 0 && symbols % 4 != 0) || bits >= 6) return std::nullopt;
    return out;
}

}  // namespace kelvo::contacts_export::detail
