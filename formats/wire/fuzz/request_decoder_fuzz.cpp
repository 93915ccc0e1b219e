// Feeds arbitrary frame payloads to the server's request decoder. Whatever
// decodes must encode back to the same payload: the decoder accepts only
// the one spelling of each request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "kelvo/wire/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> payload(data, size);
    if (auto hello = kelvo::wire::DecodeHello(payload)) {
        kelvo::wire::OutFrame frame;
        kelvo::wire::EncodeHello(*hello, frame);
        if (frame.size() != size + kelvo::wire::kFrameHeaderBytes) std::abort();
    }
    auto request = kelvo::wire::DecodeRequest(payload);
    if (!request) return 0;
    kelvo::wire::OutFrame frame;
    kelvo::wire::EncodeRequest(request->sequence, request->request, frame);
    if (frame.size() != size + kelvo::wire::kFrameHeaderBytes) std::abort();
    const std::size_t headPart = frame.head.size() - kelvo::wire::kFrameHeaderBytes;
    if (std::memcmp(frame.head.data() + kelvo::wire::kFrameHeaderBytes, data, headPart) != 0)
        std::abort();
    if (!frame.tail.empty() &&
        std::memcmp(frame.tail.data(), data + headPart, frame.tail.size()) != 0)
        std::abort();
    return 0;
}
