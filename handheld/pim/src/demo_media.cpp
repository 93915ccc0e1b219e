// Small but real media files for the demonstration contacts.
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "handheld/pim/demo_contacts.h"

namespace handheld::pim {

namespace {

// Most significant byte first, the order PNG uses for its lengths and checksums: 0x00000102 goes
// out as 00 00 01 02.
void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Least significant byte first, as RIFF and deflate's stored-block lengths need. `bytes` may be at
// most 4, since a shift by 32 or more is undefined for this type.
void PutLittle(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction yields all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the body alone, while the checksum covers the type and the body but not the
// length.
void PutChunk(std::vector<std::uint8_t>& png, std::string_view type,
              const std::vector<std::uint8_t>& body) {
    PutBig32(png, static_cast<std::uint32_t>(body.size()));
    // Kept as an offset because the inserts below may reallocate the vector.
    const std::size_t start = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

// Colours are 0xRRGGBB and the top byte is ignored. The image is `size` pixels on each side.
std::vector<std::uint8_t> MakePng(std::uint32_t size, std::uint32_t colourA,
                                  std::uint32_t colourB) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBig32(header, size);
    PutBig32(header, size);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    PutChunk(png, "IHDR", header);

    // Raw scan lines (filter byte 0), a diagonal split between the colours.
    std::vector<std::uint8_t> raw;
    for (std::uint32_t y = 0; y < size; ++y) {
        raw.push_back(0);
        for (std::uint32_t x = 0; x < size; ++x) {
            // With size 4, row 0 is all colourA, and row 3 has colourA only at x = 0.
            const std::uint32_t colour = (x + y < size) ? colourA : colourB;
            raw.insert(raw.end(),
                       {static_cast<std::uint8_t>(colour >> 16),
                        static_cast<std::uint8_t>(colour >> 8), static_cast<std::uint8_t>(colour)});
        }
    }
    // zlib stream of stored deflate blocks, then Adler-32.
    std::vector<std::uint8_t> zlib = {0x78, 0x01};
    // A stored block's length field has 16 bits, hence the split at 65535. Size 200 gives 200 *
    // 601 = 120200 raw bytes, so blocks of 65535 and 54665. The `raw.empty()` test lets size 0
    // still write one empty final block.
    for (std::size_t at = 0; at < raw.size() || raw.empty(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length >= raw.size();
        zlib.push_back(last ? 1 : 0);
        PutLittle(zlib, static_cast<std::uint32_t>(length), 2);
        // Deflate repeats the length as its one's complement, and a decoder rejects the block if
        // the two disagree.
        PutLittle(zlib, static_cast<std::uint32_t>(~length & 0xFFFFu), 2);
        zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                    raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        if (last) break;
    }
    // The checksum runs over the raw scan lines, not the stored blocks. Both sums stay below
    // 65521, so each fits its 16-bit half.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    PutBig32(zlib, (b << 16) | a);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> MakeWav(std::uint32_t frequency, std::uint32_t milliseconds) {
    constexpr std::uint32_t kRate = 8000;
    // A sample is one byte, so this is also the data size: 500 ms gives 4000.
    const std::uint32_t samples = kRate * milliseconds / 1000;
    std::vector<std::uint8_t> wav;
    const auto tag = [&](std::string_view text) {
        for (const char c : text) wav.push_back(static_cast<std::uint8_t>(c));
    };
    tag("RIFF");
    // 36 counts what follows this field before the samples: 4 for the WAVE tag, 24 for the format
    // chunk and 8 for the data chunk's header.
    PutLittle(wav, 36 + samples, 4);
    tag("WAVE");
    tag("fmt ");
    PutLittle(wav, 16, 4);
    PutLittle(wav, 1, 2);  // PCM
    PutLittle(wav, 1, 2);  // mono
    PutLittle(wav, kRate, 4);
    PutLittle(wav, kRate, 4);
    PutLittle(wav, 1, 2);
    PutLittle(wav, 8, 2);
    tag("data");
    PutLittle(wav, samples, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double phase = 2.0 * 3.141592653589793 * frequency * i / kRate;
        // 8-bit PCM is unsigned with silence at 128, so the wave swings between 28 and 228.
        wav.push_back(static_cast<std::uint8_t>(128 + std::lround(100.0 * std::sin(phase))));
    }
    return wav;
}

}  // namespace handheld::pim
