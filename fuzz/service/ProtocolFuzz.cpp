// Every message a peer can send over the ovsim socket goes through these
// decoders: none may read past the message or accept what it cannot encode
// back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

#include "sim/service/Protocol.h"

using namespace overta::service;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> message(data, size);
    if (auto request = DecodeRequest(message)) {
        const auto again = EncodeRequest(*request);
        if (!std::equal(again.begin(), again.end(), message.begin(), message.end())) std::abort();
    }
    if (auto reply = DecodeReply(message)) {
        const auto again = EncodeReply(*reply);
        if (!std::equal(again.begin(), again.end(), message.begin(), message.end())) std::abort();
    }
    if (auto report = DecodeReport(message)) {
        const auto again = EncodeReport(*report);
        if (!std::equal(again.begin(), again.end(), message.begin(), message.end())) std::abort();
    }
    if (auto devices = DecodeDeviceList(message)) {
        const auto again = EncodeDeviceList(*devices);
        if (!std::equal(again.begin(), again.end(), message.begin(), message.end())) std::abort();
    }
    (void)DecodeControllerList(message);
    return 0;
}
